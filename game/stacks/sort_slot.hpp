#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/scene/component.hpp"

namespace park {

class SortManager;
class SortObject;

// One stack: a character's carried stack, a station's input, output or money pile. It lists its
// columns; the stack model knows nothing of item kinds.
class SortSlot : public engine::Component {
  JP_COMPONENT(SortSlot)
 public:
  // At least one column. Reordered by every add: columns are kept sorted by height, ties in their
  // previous order, so equal items fill two columns A, B, B, A, A, B, ...
  std::vector<engine::Ref<SortManager>> sortManagers;

  void Describe(engine::Fields& f) override;

  // A new list: the columns' items in column order, each column bottom first.
  std::vector<SortObject*> SortObjects() const;
  int ObjectCount() const;
  // The item to take next: the highest-first rule over every item of the stack; null when empty.
  SortObject* EndObject() const;
  // The same rule over the items `keep` accepts, without listing them.
  SortObject* EndObject(const std::function<bool(const SortObject&)>& keep) const;
  void AddObject(SortObject* item);
  void AddObjectNotEffect(SortObject* item);
  // False, with nothing changed, when no column holds the item.
  bool RemoveObject(SortObject* item);

 private:
  SortManager* ChooseColumn();
  bool SameColumns() const;

  // Stations waiting for room ask every frame. While every column hangs below the stack and
  // keeps its own count, anything that moves or goes in the stack's tree changes its TreeVersion
  // and any change of a column's list is counted by the column, so the total holds as long as
  // those and the list of columns stay the same.
  struct KeptColumn {
    const SortManager* column;
    std::uint64_t listChanges;
  };
  mutable std::vector<KeptColumn> keptColumns_;
  mutable int count_ = 0;
  mutable std::uint64_t countVersion_ = 0;
  mutable bool countKept_ = false;
};

// The highest-first rule: items ordered by descending target height in their own column, ties
// keeping the order of `items` (earlier column first). Stations apply it to filtered lists.
void SortHighestFirst(std::vector<SortObject*>& items);
// The first item of that order, or null for an empty list.
SortObject* HighestFirst(const std::vector<SortObject*>& items);

}  // namespace park
