/*
 * Flies one icon to its target and reports to its collector. Initialize stores the owner, picture
 * and target, then starts Fly, which waits a random delay, moves one step per frame and ends with
 * Collector::Remove.
 */
#include "game/ui/item_collect.hpp"

#include "engine/app/time.hpp"
#include "engine/core/random.hpp"
#include "engine/reflect/registry.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/render/sprite.hpp"
#include "engine/ui/image.hpp"
#include "game/ui/collector.hpp"

namespace park {

JP_REGISTER_COMPONENT(ItemCollect);

void ItemCollect::Describe(engine::Fields& f) {
  f("image", image);
  f("collector", collector);
  f("icon", icon);
  f("target", target);
}

void ItemCollect::Initialize(Collector* owner, std::shared_ptr<engine::Sprite> picture, const engine::Vec3& to) {
  collector = owner;
  icon = std::move(picture);
  target = to;
  if (engine::Image* img = image.Get()) {
    img->sprite = icon ? icon : (owner ? owner->iconDefault : nullptr);
    img->SetNativeSize();
  }
  StartRoutine(Fly());
}

engine::Routine ItemCollect::Fly() {
  co_await engine::Seconds(engine::Random::Range(0.0f, kMaxStartDelay));
  for (;;) {
    const engine::Vec3 at = transform()->position();
    const engine::Vec3 toTarget = target - at;
    const float distance = engine::Magnitude(toTarget);
    if (distance <= kArrivalDistance) break;
    co_await engine::NextFrame();
    // Read again each frame, so a new moveSpeed takes effect in flight. Without a collector the
    // step is zero.
    const float stepLength = (collector ? collector->moveSpeed : 0.0f) * engine::Time::deltaTime();
    const engine::Vec3 now = transform()->position();
    const engine::Vec3 rest = target - now;
    const float left = engine::Magnitude(rest);
    // Lands exactly on the target when the step would reach or pass it: with 0.3 left and a step
    // of 0.5 there is no overshoot.
    transform()->SetPosition(left <= stepLength || left == 0 ? target : now + rest / left * stepLength);
  }
  // Has to stay last, because Remove destroys this icon's object.
  if (Collector* owner = collector.Get()) owner->Remove(this);
}

}  // namespace park
