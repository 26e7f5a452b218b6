/*
 * Plays one work cycle of a press and its gears with tweens. OnStart records the press's resting
 * height, and Trigger then stamps the press below that height and chains its return, while each
 * gear turns by 45 degrees. Trigger relies on OnStart having run.
 */
#include "game/production/factory_animation.hpp"

#include "engine/app/app.hpp"
#include "engine/reflect/registry.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/tween/tween.hpp"

namespace park {

JP_REGISTER_COMPONENT(FactoryAnimation);

namespace {
constexpr double kDownTime = 0.1;
constexpr double kUpTime = 0.25;
constexpr float kGearStep = 45.0f;
constexpr double kGearTime = 0.35;
constexpr int kY = 1;
}  // namespace

void FactoryAnimation::Describe(engine::Fields& f) {
  f("press", press);
  f("gears", gears);
  f("stroke", stroke);
  f("pressY", pressY);
}

void FactoryAnimation::OnStart() {
  if (engine::SceneObject* p = press.Get()) pressY = p->transform().localPosition().y;
}

void FactoryAnimation::Trigger() {
  if (!engine::App::Drawing()) return;
  for (const engine::Ref<engine::SceneObject>& ref : gears)
    if (engine::SceneObject* gear = ref.Get()) {
      // A step still turning finishes first, so the gear always rests on a whole step.
      engine::Tween::KillTweensOf(&gear->transform(), true);
      engine::Tween::RotateBy(&gear->transform(), engine::Vec3(0, 0, 1), kGearStep, kGearTime);
    }

  engine::SceneObject* p = press.Get();
  if (!p) return;
  // Two strokes must not drive the same height at once.
  engine::Tween::KillTweensOf(&p->transform());
  engine::Ref<engine::SceneObject> pressRef = p;
  // Both targets come from the stored height, not the current one, so interrupted strokes cannot
  // add up to a drift: rest 1.0 with stroke 0.14 goes to 0.86 and back to 1.0.
  const float rest = pressY;
  engine::Tween::MoveLocalAxis(&p->transform(), kY, rest - stroke, kDownTime).OnComplete([pressRef, rest] {
    if (engine::SceneObject* obj = pressRef.Get()) engine::Tween::MoveLocalAxis(&obj->transform(), kY, rest, kUpTime);
  });
}

}  // namespace park
