#pragma once
#include <cstdint>
#include <vector>

#include "engine/scene/component.hpp"
#include "game/core/ingredient_type.hpp"

namespace park {

class ObjectType;
class SortObject;

// One column of a stack. Its object's local frame is the column's base; its items are attached
// to it as children and stacked along its local up axis, bottom first. A column never creates or
// destroys an item, and removing one leaves it attached where it is.
class SortManager : public engine::Component {
  JP_COMPONENT(SortManager)
 public:
  // Bottom first: index 0 rests on the base. Changed through the members below (or a load), which
  // keep the count right.
  std::vector<engine::Ref<SortObject>> sortObjects;

  void Describe(engine::Fields& f) override;

  int ObjectCount() const;
  // Items listed here that carry the kind mark `type` (as ObjectType::IsOfType tells).
  int CountOfType(IngredientType type) const;
  // Sum of the heights of every item of the column.
  float Height() const;

  // Appends the item on top, attaches it keeping its world pose and arcs it in over 0.3 s.
  void AddObject(SortObject* item);
  // The same, placed at once.
  void AddObjectNotEffect(SortObject* item);
  // Removes the first occurrence of the item and closes the gap.
  void RemoveObject(SortObject* item);
  // Sends every item to its place over 0.3 s, bottom first.
  void ReMoveToPositions();
  bool HasSortObject(const SortObject* item) const;

 private:
  void DropDestroyed();
  friend class SortSlot;
  void ListChanged() {
    countKept_ = false;
    marksKept_ = false;
    ++listChanges_;
  }

  // Stations waiting for room ask every frame. While every item listed hangs right below the
  // column, an item that goes or moves away changes the column's TreeVersion, so the count
  // holds as long as that number and the list stay the same.
  mutable int count_ = 0;
  mutable std::uint64_t countVersion_ = 0;
  mutable bool countKept_ = false;
  // Changes of the list since the column was made: a stack keeping its total sees them.
  std::uint64_t listChanges_ = 0;
  // The items' kind marks, kept on the same terms as the count. Only which component marks an
  // item is kept: its kind is read at every ask, so a mark given another kind counts at once.
  mutable std::vector<const ObjectType*> marks_;
  mutable std::uint64_t marksVersion_ = 0;
  mutable bool marksKept_ = false;
};

}  // namespace park
