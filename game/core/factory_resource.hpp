#pragma once
#include <cstdint>
#include <vector>

#include "game/core/secured_double.hpp"
#include "game/core/slot_resource.hpp"

namespace park {

// Level table of the chip and card factories.
class FactoryResource : public SlotResource {
  JP_ASSET(FactoryResource)
 public:
  struct LevelData {
    std::int32_t ingredientInCountMax = 0;   // boxes the factory accepts
    std::int32_t ingredientOutCountMax = 0;  // output items it holds
    std::int32_t ingredientCount = 0;        // items one box yields
    SecuredDouble cost;                      // price of the upgrade to the next level

    void Describe(engine::Fields& f) {
      f("ingredientInCountMax", ingredientInCountMax);
      f("ingredientOutCountMax", ingredientOutCountMax);
      f("ingredientCount", ingredientCount);
      f("cost", cost);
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
