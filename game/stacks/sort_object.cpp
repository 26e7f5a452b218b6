#include "game/stacks/sort_object.hpp"

#include "engine/reflect/registry.hpp"
#include "engine/scene/scene_object.hpp"
#include "game/stacks/sort_manager.hpp"

namespace park {

JP_REGISTER_COMPONENT(SortObject);

void SortObject::Describe(engine::Fields& f) {
  f("sortManager", sortManager);
  f("height", height);
}

int SortObject::Index() const {
  SortManager* column = sortManager.Get();
  if (!column) return -1;
  int index = 0;
  for (const auto& r : column->sortObjects) {
    if (!r) continue;
    if (r.LifeHandle() == LifeHandle()) return index;
    ++index;
  }
  return -1;
}

engine::Vec3 SortObject::Position() const {
  SortManager* column = sortManager.Get();
  if (!column) return engine::Vec3(0);
  float below = 0;
  for (const auto& r : column->sortObjects) {
    if (!r) continue;
    if (r.LifeHandle() == LifeHandle()) return engine::Vec3(0, below, 0);
    below += r->height;
  }
  return engine::Vec3(0);
}

void SortObject::Initialize(SortManager* manager) { sortManager = manager; }

void SortObject::MoveToPosition(float /*time*/) { ToPosition(); }

void SortObject::MoveToWorldPosition(engine::SceneObject* target, float /*time*/) {
  if (!target) return;
  transform()->SetPosition(target->transform().position());
}

void SortObject::ToPosition() {
  transform()->SetLocalPosition(Position());
  if (SortManager* column = sortManager.Get()) transform()->SetEulerAngles(column->transform()->eulerAngles());
}

}  // namespace park
