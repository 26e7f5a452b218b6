#pragma once
#include "game/core/ingredient_type.hpp"
#include "game/stacks/destroy_sort_object.hpp"

namespace park {

// A trash bin for one item kind: it throws the highest item of that kind and leaves the others.
class DestroySortObjectWithType : public DestroySortObject {
  JP_COMPONENT(DestroySortObjectWithType)
 public:
  IngredientType type = IngredientType::Box;

  void Describe(engine::Fields& f) override;
  void Get(SortSlot* stack) override;
};

}  // namespace park
