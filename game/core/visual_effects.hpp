#pragma once
#include <memory>

#include "engine/core/math.hpp"

namespace engine {
class ParticleEffect;
class SceneObject;
}  // namespace engine

namespace park {

// A burst of `effect` at `at`, for the picture only: nothing happens while frames are not shown
// (headless runs, the away run). Every effect has one particle system in the scene, made the
// first time it plays, so a burst per collected bill costs a few bytes and no new object.
void PlayBurst(const std::shared_ptr<engine::ParticleEffect>& effect, const engine::Vec3& at);

// Seconds of a station's pop.
inline constexpr double kPopTime = 0.5;
// The looks of `station` grow from nothing to their size with an overshoot (`appear`: it was
// just bought) or swell once (it was upgraded). Only parts made of renderers alone move: its
// zones, obstacles, stacks and the spots walkers head for keep their places, so play is the
// same whether anyone watches or not. Shown frames only.
void PopLooks(engine::SceneObject& station, bool appear);

}  // namespace park
