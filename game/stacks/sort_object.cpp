/*
 * Works out where an item belongs in its column and moves it there, animated or at once.
 * Position() adds up the heights of the live items listed below it, so the column must list and
 * initialize the item before asking it to move. An animated move runs one tween per axis plus a
 * tumble, and on landing in a column starts a squash. A move serial shared by StopSquash and the
 * landing callback lets only the latest move squash.
 */
#include "game/stacks/sort_object.hpp"

#include <cmath>

#include "engine/app/shown.hpp"
#include "engine/core/random.hpp"
#include "engine/reflect/registry.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/tween/tween.hpp"
#include "game/stacks/sort_manager.hpp"

namespace park {

JP_REGISTER_COMPONENT(SortObject);

void SortObject::Describe(engine::Fields& f) {
  f("sortManager", sortManager);
  f("height", height);
  f("acYUp", acYUp);
  f("acYDown", acYDown);
}

namespace {

// Squared distance: an item within 0.00001 units of its goal counts as arrived.
constexpr float kArrivedSqr = 1e-10f;

// The item lands aligned with its column after a tumble from a random whole-degree turn.
void Tumble(engine::Transform* t, float time) {
  const engine::Vec3 euler(static_cast<float>(engine::Random::Range(0, 360)),
                           static_cast<float>(engine::Random::Range(0, 360)),
                           static_cast<float>(engine::Random::Range(0, 360)));
  t->SetEulerAngles(euler);
  engine::Tween::Rotate(t, engine::QuatIdentity(), time);
}

}  // namespace

int SortObject::Index() const {
  SortManager* column = sortManager.Get();
  if (!column) return -1;
  int index = 0;
  for (const auto& r : column->sortObjects) {
    // Destroyed entries still in the list are not counted: with a dead entry, A and B listed, B
    // has index 1.
    if (!r) continue;
    if (r.LifeHandle() == LifeHandle()) return index;
    ++index;
  }
  return -1;
}

engine::Vec3 SortObject::Position() const {
  SortManager* column = sortManager.Get();
  if (!column) return engine::Vec3(0);
  // Above live items of heights 0.2 and 0.3 the result is (0, 0.5, 0). An item its column does not
  // list gets the base, the same answer as the bottom item.
  float below = 0;
  for (const auto& r : column->sortObjects) {
    if (!r) continue;
    if (r.LifeHandle() == LifeHandle()) return engine::Vec3(0, below, 0);
    below += r->height;
  }
  return engine::Vec3(0);
}

void SortObject::Initialize(SortManager* manager) { sortManager = manager; }

void SortObject::StopSquash() {
  ++moveSerial_;
  // Completing the squash puts the scale back at rest, so the next Squash() does not read a
  // flattened scale as its rest scale.
  squash_.Kill(true);
}

void SortObject::Squash() {
  engine::Transform* t = transform();
  const engine::Vec3 rest = t->localScale();
  engine::Ref<engine::Transform> target(t);
  // Flattens on impact, springs past its height once and settles: k is the squash, ending at 0.
  squash_ = engine::Tween::Value(engine::Ref<engine::Object>(this), 0, 1, kSquashTime, [target, rest](float u) {
              engine::Transform* tr = target.Get();
              if (!tr) return;
              const float fade = (1.0f - u) * (1.0f - u);
              // At u = 0, k is 0.3: height 0.7 and width 1.15 of rest. At u = 0.4 the cosine is -1
              // and fade 0.36, so k is -0.108 and the height 1.108. At u = 1 fade is 0 and the
              // rest scale returns exactly.
              const float k = 0.3f * std::cos(u * 3.14159265f * 2.5f) * fade;
              tr->SetLocalScale(rest * engine::Vec3(1.0f + 0.5f * k, 1.0f - k, 1.0f + 0.5f * k));
            }).SetEase(engine::Ease::Linear);
}

void SortObject::MoveToPosition(float time) {
  engine::Transform* t = transform();
  const engine::Vec3 target = Position();
  const engine::Vec3 here = t->localPosition();
  if (engine::SqrMagnitude(here - target) < kArrivedSqr) return;
  StopSquash();

  const auto& curve = here.y < target.y ? acYUp : acYDown;
  // Only an item arriving from elsewhere arcs; one already on the column's axis slides.
  engine::Tween fall = here.x != 0 || here.z != 0 ? engine::Tween::MoveLocalAxis(t, 1, target.y, time).SetCurve(curve)
                                                  : engine::Tween::MoveLocalAxis(t, 1, target.y, time);
  if (engine::FramesShown()) {
    engine::Ref<SortObject> self(this);
    // Taken after StopSquash raised it. If this move holds 1 and a later one raises the serial to
    // 2, this landing finds a mismatch and does nothing.
    const std::uint32_t serial = moveSerial_;
    // Only the latest move lands: an item picked up again in flight does not squash.
    fall.OnComplete([self, serial] {
      if (SortObject* item = self.Get(); item && item->moveSerial_ == serial) item->Squash();
    });
  }
  engine::Tween::MoveLocalAxis(t, 0, target.x, time);
  engine::Tween::MoveLocalAxis(t, 2, target.z, time);
  Tumble(t, time);
}

void SortObject::MoveToWorldPosition(engine::SceneObject* target, float time) {
  if (!target) return;
  engine::Transform* t = transform();
  // The goal is read once, so a target that moves during the flight is not followed.
  const engine::Vec3 goal = target->transform().position();
  const engine::Vec3 here = t->position();
  if (engine::SqrMagnitude(here - goal) < kArrivedSqr) return;
  StopSquash();

  const auto& curve = here.y < goal.y ? acYUp : acYDown;
  engine::Tween::MoveAxis(t, 1, goal.y, time).SetCurve(curve);
  engine::Tween::MoveAxis(t, 0, goal.x, time);
  engine::Tween::MoveAxis(t, 2, goal.z, time);
  Tumble(t, time);
}

void SortObject::ToPosition() {
  // Also raises the serial, so the landing of an earlier animated move does not squash the item
  // placed here.
  StopSquash();
  transform()->SetLocalPosition(Position());
  if (SortManager* column = sortManager.Get()) transform()->SetEulerAngles(column->transform()->eulerAngles());
}

}  // namespace park
