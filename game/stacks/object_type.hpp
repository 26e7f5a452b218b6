#pragma once
#include "engine/scene/component.hpp"
#include "game/core/ingredient_type.hpp"

namespace park {

class SortObject;
class SortSlot;

// The kind mark of a box, chip or card item. An item without one has no kind and never matches
// a kind filter. Final: kind checks run many times a frame and look for this exact class.
class ObjectType final : public engine::Component {
  JP_COMPONENT(ObjectType)
 public:
  IngredientType ingredientType = IngredientType::Box;

  void Describe(engine::Fields& f) override;

  // Whether the item carries the kind mark `type`.
  static bool IsOfType(const SortObject* item, IngredientType type);
  // How many items of the stack carry `type`; 0 without a stack.
  static int CountOfType(const SortSlot* stack, IngredientType type);
  // The item of kind `type` to take next: the highest-first rule over the stack's items of that
  // kind; null without a stack or such an item.
  static SortObject* EndObjectOfType(const SortSlot* stack, IngredientType type);

  // The item's mark; null without one.
  static const ObjectType* MarkOf(const SortObject& item);
};

}  // namespace park
