/*
 * Keeps one column's item list, sends items to the heights that list gives them, and answers
 * counts from kept results where it can. An added item is listed, attached and bound to the column
 * before it works out its own place; a removal sends the remaining items to their new places. List
 * changes go through ListChanged, which voids the kept count and marks and raises the number by
 * which a SortSlot notices the change.
 */
#include "game/stacks/sort_manager.hpp"

#include <algorithm>

#include "engine/reflect/registry.hpp"
#include "engine/scene/scene_object.hpp"
#include "game/stacks/object_type.hpp"
#include "game/stacks/sort_object.hpp"

namespace park {

JP_REGISTER_COMPONENT(SortManager);

namespace {
constexpr float kMoveTime = 0.3f;
}

void SortManager::Describe(engine::Fields& f) {
  // Describing may replace the list without going through the members below, so what was kept
  // about the old one is voided first.
  ListChanged();
  f("sortObjects", sortObjects);
}

// An item destroyed while still listed has left the column: it is skipped here and dropped by
// the next change of the list.
int SortManager::ObjectCount() const {
  const engine::SceneObject* self = sceneObject();
  const std::uint64_t version = self ? self->TreeVersion() : 0;
  if (countKept_ && version == countVersion_) return count_;
  int n = 0;
  bool below = self != nullptr;
  for (const auto& r : sortObjects)
    if (const SortObject* item = r.Get()) {
      ++n;
      below = below && item->transform()->parent() == transform();
    }
  count_ = n;
  countVersion_ = version;
  // An item hanging elsewhere could be destroyed without changing this column's TreeVersion, so a
  // single such item makes the next call count afresh.
  countKept_ = below;
  return n;
}

int SortManager::CountOfType(IngredientType type) const {
  const engine::SceneObject* self = sceneObject();
  const std::uint64_t version = self ? self->TreeVersion() : 0;
  if (!marksKept_ || version != marksVersion_) {
    marks_.clear();
    bool below = self != nullptr;
    for (const auto& r : sortObjects)
      if (const SortObject* item = r.Get()) {
        marks_.push_back(ObjectType::MarkOf(*item));
        below = below && item->transform()->parent() == transform();
      }
    marksVersion_ = version;
    marksKept_ = below;
  }
  int n = 0;
  for (const ObjectType* mark : marks_)
    if (mark && mark->ingredientType == type) n++;
  return n;
}

void SortManager::DropDestroyed() {
  std::erase_if(sortObjects, [](const engine::Ref<SortObject>& r) { return !r; });
  ListChanged();
}

float SortManager::Height() const {
  float sum = 0;
  for (const auto& item : sortObjects)
    if (item) sum += item->height;
  return sum;
}

void SortManager::AddObject(SortObject* item) {
  if (!item) return;
  DropDestroyed();
  sortObjects.emplace_back(item);
  ListChanged();
  item->transform()->SetParent(transform(), true);
  // The item must be listed and bound to this column before it moves, because Position() looks it
  // up there. On top of two items of height 0.2 it heads for y = 0.4.
  item->Initialize(this);
  item->MoveToPosition(kMoveTime);
}

void SortManager::AddObjectNotEffect(SortObject* item) {
  if (!item) return;
  DropDestroyed();
  sortObjects.emplace_back(item);
  ListChanged();
  item->transform()->SetParent(transform(), true);
  item->Initialize(this);
  item->ToPosition();
}

void SortManager::RemoveObject(SortObject* item) {
  DropDestroyed();
  if (item) {
    auto it = std::find_if(sortObjects.begin(), sortObjects.end(),
                           [item](const engine::Ref<SortObject>& r) { return r.LifeHandle() == item->LifeHandle(); });
    if (it != sortObjects.end()) sortObjects.erase(it);
    ListChanged();
  }
  // Runs for a null or unlisted item too. Items already in place return early from MoveToPosition,
  // so those above the gap are the ones that travel.
  ReMoveToPositions();
}

void SortManager::ReMoveToPositions() {
  // Copy first: a move never changes the list, but an item destroyed meanwhile reads null.
  auto items = sortObjects;
  for (const auto& item : items)
    if (item) item->MoveToPosition(kMoveTime);
}

bool SortManager::HasSortObject(const SortObject* item) const {
  if (!item) return false;
  return std::any_of(sortObjects.begin(), sortObjects.end(),
                     [item](const engine::Ref<SortObject>& r) { return r && r.LifeHandle() == item->LifeHandle(); });
}

}  // namespace park
