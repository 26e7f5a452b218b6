#pragma once
#include "game/core/ingredient_type.hpp"
#include "game/stacks/get_object_place.hpp"

namespace park {

// An intake for one item kind: of the character's items of that kind it takes the highest (even
// from under items of other kinds), and plays the pick-up sound at the station.
class GetObjectTypePlace : public GetObjectPlace {
  JP_COMPONENT(GetObjectTypePlace)
 public:
  IngredientType type = IngredientType::Box;

  void Describe(engine::Fields& f) override;
  void Get(SortSlot* stack) override;
};

}  // namespace park
