#pragma once
#include "engine/scene/component.hpp"
#include "game/core/ingredient_type.hpp"

namespace park {

class SortObject;

// The kind mark of a box, chip or card item. An item without one has no kind and never matches
// a kind filter.
class ObjectType : public engine::Component {
  JP_COMPONENT(ObjectType)
 public:
  IngredientType ingredientType = IngredientType::Box;

  void Describe(engine::Fields& f) override;

  // Whether the item carries the kind mark `type`.
  static bool IsOfType(const SortObject* item, IngredientType type);
};

}  // namespace park
