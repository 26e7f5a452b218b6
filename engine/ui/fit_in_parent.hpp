#pragma once
#include <vector>

#include "engine/scene/component.hpp"

namespace engine {

class RectLayout;

// Shrinks its rectangle (by a uniform scale, never above `maxScale`) until it fits inside its
// parent's rectangle with `margin` canvas units to spare on every side. Popups carry it so that
// their buttons stay reachable on any window. It shrinks about its centre, which should be its
// pivot. Text shrunk too far cannot be read, so the scale stops at `minScale` (0: no floor); a
// rectangle with a point anchor that still does not fit is then cut to the room there is, and a
// scroll area stretched inside it shows the rest. The size it was given is kept and comes back
// when the room does.
class FitInParent : public Component {
  JP_COMPONENT(FitInParent)
 public:
  float margin = 16;
  float maxScale = 1;
  float minScale = 0;

  void Describe(Fields& f) override;
  void OnEnabled() override {
    hasSettled_ = false;
    Fit();
  }
  void OnLateFrame() override { Fit(); }
  void Fit();

 private:
  // What a fit read that wrote nothing and changed nothing of its own: while all of it stays the
  // same, bit for bit, the next fit would do just the same, so it is skipped.
  void ReadInputs(const RectLayout& self, std::vector<float>& out) const;
  void FitOnce(RectLayout& self);
  Ref<RectLayout> ownRect_;
  Ref<RectLayout> settledLayout_;
  std::vector<float> settled_, scratch_;
  bool hasSettled_ = false;
  Vec2 natural_{0, 0};  // the size given by content or code, before any cut
  Vec2 cut_{0, 0};      // the size last set here
  bool hasCut_ = false;
};

}  // namespace engine
