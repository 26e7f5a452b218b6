#pragma once

namespace engine {

// Named easings: each maps normalised time 0..1 to progress, 0 at the start value and 1 at the
// end value. Back eases overshoot (progress leaves 0..1 on the way); every ease starts at 0 and
// ends at 1.
enum class Ease {
  Linear,
  InSine,
  OutSine,
  InOutSine,
  InQuad,
  OutQuad,
  InOutQuad,
  InCubic,
  OutCubic,
  InOutCubic,
  InBack,
  OutBack,
  InOutBack,
  OutBounce,
};

// The easing every tween uses unless it is given another one or a curve.
inline constexpr Ease kDefaultEase = Ease::OutQuad;

// Progress of `ease` at normalised time `t` (clamped to 0..1).
float EaseValue(Ease ease, float t);

}  // namespace engine
