/*
 * Sends each child outward, upward and down to zero scale with two parallel tweens, all started
 * once in OnStart from the children's local positions.
 */
#include "game/production/upgrade_burst.hpp"

#include "engine/reflect/registry.hpp"
#include "engine/scene/transform.hpp"
#include "engine/tween/tween.hpp"

namespace park {

JP_REGISTER_COMPONENT(UpgradeBurst);

void UpgradeBurst::Describe(engine::Fields& f) {
  f("radius", radius);
  f("rise", rise);
  f("time", time);
}

void UpgradeBurst::OnStart() {
  // Keeps the duration above zero when `time` is zero or negative.
  const double seconds = time > 0 ? time : 0.01;
  for (engine::Transform* spark : transform()->children()) {
    if (!spark) continue;
    const engine::Vec3 start = spark->localPosition();
    engine::Vec3 out(start.x, 0, start.z);
    const float len = engine::Magnitude(out);
    // A spark placed in the middle goes straight up.
    out = len > 1e-4f ? out / len * radius : engine::Vec3(0);
    // With the defaults, a spark at (3, 0.5, 4) has horizontal length 5 and ends at (1.5, 1.7, 2).
    engine::Tween::MoveLocal(spark, engine::Vec3(out.x, start.y + rise, out.z), seconds).SetEase(engine::Ease::OutQuad);
    engine::Tween::Scale(spark, engine::Vec3(0), seconds).SetEase(engine::Ease::InQuad);
  }
}

}  // namespace park
