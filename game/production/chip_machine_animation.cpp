/*
 * Turns reels and pulls a lever. OnStart stores the lever's local Euler angles in rHolder, and
 * Trigger builds both the pulled pose and the return pose from that value, so OnStart has to run
 * first.
 */
#include "game/production/chip_machine_animation.hpp"

#include "engine/reflect/registry.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/tween/tween.hpp"

namespace park {

JP_REGISTER_COMPONENT(ChipMachineAnimation);

namespace {
constexpr float kTurn = 360.0f;
constexpr double kSpinTime = 1.0;
const engine::Vec3 kPull{-45, 0, 0};
constexpr double kPullTime = 0.2;
}  // namespace

void ChipMachineAnimation::Describe(engine::Fields& f) {
  f("circles", circles);
  f("holder", holder);
  f("rHolder", rHolder);
}

void ChipMachineAnimation::OnStart() {
  if (engine::SceneObject* lever = holder.Get()) rHolder = lever->transform().localEulerAngles();
}

void ChipMachineAnimation::Trigger() {
  for (const engine::Ref<engine::SceneObject>& circle : circles)
    if (engine::SceneObject* reel = circle.Get())
      engine::Tween::RotateBy(&reel->transform(), engine::Vec3(1, 0, 0), kTurn, kSpinTime);

  engine::SceneObject* lever = holder.Get();
  if (!lever) return;
  // The callback looks the lever up again through this reference, since the object may be gone
  // when the pull ends.
  engine::Ref<engine::SceneObject> leverRef = lever;
  const engine::Quat rest = engine::QuatFromEuler(rHolder);
  // A lever resting at x = 10 swings to x = -35 in 0.2 seconds, then takes another 0.2 back.
  engine::Tween::Rotate(&lever->transform(), engine::QuatFromEuler(rHolder + kPull), kPullTime)
      .OnComplete([leverRef, rest] {
        if (engine::SceneObject* l = leverRef.Get()) engine::Tween::Rotate(&l->transform(), rest, kPullTime);
      });
}

}  // namespace park
