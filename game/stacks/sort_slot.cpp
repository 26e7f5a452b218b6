/*
 * Treats several columns as one stack. Adds go to the lowest column, which ChooseColumn finds by
 * sorting the column list itself, while EndObject takes the item with the greatest target height,
 * so the columns fill and empty evenly. ObjectCount keeps its total between calls and checks it
 * against the tree's version and each column's change number. The free functions apply the same
 * highest-first rule to lists the caller has put together.
 */
#include "game/stacks/sort_slot.hpp"

#include <algorithm>

#include "engine/reflect/registry.hpp"
#include "engine/scene/scene_object.hpp"
#include "game/stacks/sort_manager.hpp"
#include "game/stacks/sort_object.hpp"

namespace park {

JP_REGISTER_COMPONENT(SortSlot);

void SortSlot::Describe(engine::Fields& f) { f("sortManagers", sortManagers); }

std::vector<SortObject*> SortSlot::SortObjects() const {
  std::vector<SortObject*> out;
  for (const auto& column : sortManagers) {
    if (!column) continue;
    for (const auto& item : column->sortObjects)
      if (item) out.push_back(item.Get());
  }
  return out;
}

int SortSlot::ObjectCount() const {
  const engine::SceneObject* self = sceneObject();
  const std::uint64_t version = self ? self->TreeVersion() : 0;
  if (countKept_ && version == countVersion_ && SameColumns()) return count_;
  keptColumns_.clear();
  int n = 0;
  bool kept = self != nullptr;
  for (const auto& column : sortManagers) {
    const SortManager* c = column.Get();
    keptColumns_.push_back({c, c ? c->listChanges_ : 0});
    if (!c) continue;
    // Must come before the next line: this call is what brings the column's countKept_ up to date.
    n += c->ObjectCount();
    kept = kept && c->countKept_ && c->transform()->IsChildOf(&self->transform());
  }
  count_ = n;
  countVersion_ = version;
  countKept_ = kept;
  return n;
}

bool SortSlot::SameColumns() const {
  if (keptColumns_.size() != sortManagers.size()) return false;
  for (std::size_t i = 0; i < sortManagers.size(); ++i) {
    const SortManager* c = sortManagers[i].Get();
    const KeptColumn& k = keptColumns_[i];
    // The kept pointer is only compared, not followed. Columns are compared in order, so a re-sort
    // by an add also leads to a recount, even if the total is the same.
    if (c != k.column || (c && c->listChanges_ != k.listChanges)) return false;
  }
  return true;
}

void SortHighestFirst(std::vector<SortObject*>& items) {
  // Each comparison asks both items for their place, so entries must not be null here, while
  // HighestFirst skips them.
  std::stable_sort(items.begin(), items.end(),
                   [](const SortObject* a, const SortObject* b) { return a->Position().y > b->Position().y; });
}

SortObject* HighestFirst(const std::vector<SortObject*>& items) {
  // One pass of the stable order: the first item of greatest target height.
  SortObject* best = nullptr;
  float bestY = 0;
  for (SortObject* item : items) {
    if (!item) continue;
    const float y = item->Position().y;
    if (!best || y > bestY) {
      best = item;
      bestY = y;
    }
  }
  return best;
}

namespace {
// The highest-first rule in one pass: an item's target height is the running sum of the items
// below it in its column, added in the order Position() adds them. An item listed here whose own
// column is another one (half-way through a hand-over) is measured in its own column.
template <class Keep>
SortObject* HighestInColumns(const std::vector<engine::Ref<SortManager>>& columns, Keep&& keep) {
  SortObject* best = nullptr;
  float bestY = 0;
  for (const auto& column : columns) {
    if (!column) continue;
    float below = 0;
    for (const auto& ref : column->sortObjects) {
      SortObject* item = ref.Get();
      if (!item) continue;
      if (keep(*item)) {
        const float y = item->sortManager.Get() == column.Get() ? below : item->Position().y;
        // Strictly greater, so the earlier column wins a tie. With items of height 0.2, three in A
        // and two in B, A's third at 0.4 is taken; after that A's second and B's second tie at 0.2
        // and A's goes first.
        if (!best || y > bestY) {
          best = item;
          bestY = y;
        }
      }
      // Added for items that keep turned down as well, since they still hold up the ones above
      // them.
      below += item->height;
    }
  }
  return best;
}
}  // namespace

SortObject* SortSlot::EndObject() const {
  return HighestInColumns(sortManagers, [](const SortObject&) { return true; });
}

SortObject* SortSlot::EndObject(const std::function<bool(const SortObject&)>& keep) const {
  return HighestInColumns(sortManagers, keep);
}

SortManager* SortSlot::ChooseColumn() {
  // Destroyed columns go first because the comparison below follows every reference.
  std::erase_if(sortManagers, [](const engine::Ref<SortManager>& c) { return !c; });
  if (sortManagers.empty()) return nullptr;
  std::stable_sort(sortManagers.begin(), sortManagers.end(),
                   [](const engine::Ref<SortManager>& a, const engine::Ref<SortManager>& b) {
                     return a->Height() < b->Height();
                   });
  // The chosen column grows after this sort, so the order by height is renewed only at the next
  // add.
  return sortManagers.front().Get();
}

void SortSlot::AddObject(SortObject* item) {
  if (!item) return;
  // Without a live column nothing happens and the item stays where it was.
  if (SortManager* column = ChooseColumn()) column->AddObject(item);
}

void SortSlot::AddObjectNotEffect(SortObject* item) {
  if (!item) return;
  if (SortManager* column = ChooseColumn()) column->AddObjectNotEffect(item);
}

bool SortSlot::RemoveObject(SortObject* item) {
  if (!item) return false;
  for (const auto& column : sortManagers) {
    // Asked first because a column's RemoveObject re-places its items even when it does not hold
    // this one.
    if (column && column->HasSortObject(item)) {
      column->RemoveObject(item);
      return true;
    }
  }
  return false;
}

}  // namespace park
