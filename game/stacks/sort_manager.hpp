#pragma once
#include <vector>

#include "engine/scene/component.hpp"

namespace park {

class SortObject;

// One column of a stack. Its object's local frame is the column's base; its items are attached
// to it as children and stacked along its local up axis, bottom first. A column never creates or
// destroys an item, and removing one leaves it attached where it is.
class SortManager : public engine::Component {
  JP_COMPONENT(SortManager)
 public:
  // Bottom first: index 0 rests on the base.
  std::vector<engine::Ref<SortObject>> sortObjects;

  void Describe(engine::Fields& f) override;

  int ObjectCount() const;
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
};

}  // namespace park
