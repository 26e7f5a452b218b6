#pragma once
#include <cstdint>
#include <vector>

#include "game/core/ingredient_type.hpp"
#include "game/core/secured_double.hpp"
#include "game/core/slot_resource.hpp"

namespace park {

// Level table of the chip and card machines.
class MachineResource : public SlotResource {
  JP_ASSET(MachineResource)
 public:
  // What one game consumes of one item kind.
  struct IngredientData {
    IngredientType ingredientType = IngredientType::Box;
    std::int32_t count = 0;

    IngredientData() = default;
    IngredientData(IngredientType type, std::int32_t n) : ingredientType(type), count(n) {}
    IngredientData Clone() const { return IngredientData(ingredientType, count); }

    void Describe(engine::Fields& f) {
      f("ingredientType", ingredientType);
      f("count", count);
    }
  };

  struct LevelData {
    std::vector<IngredientData> ingredientDatas;  // what one game at this level consumes
    SecuredDouble cost;                           // price of the upgrade to the next level
    SecuredDouble bonus;                          // money one game pays out

    void Describe(engine::Fields& f) {
      f("ingredientDatas", ingredientDatas);
      f("cost", cost);
      f("bonus", bonus);
    }
  };

  std::vector<LevelData> levelDatas;

  void Describe(engine::Fields& f) override {
    SlotResource::Describe(f);
    f("levelDatas", levelDatas);
  }
  int LevelCount() const override { return static_cast<int>(levelDatas.size()); }
};

}  // namespace park
