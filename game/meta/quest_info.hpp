#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/reflect/fields.hpp"

namespace park {

class RewardInfo;

// One level of an achievement.
struct QuestInfo {
  std::string Description;
  std::int32_t Needed = 0;
  std::vector<std::shared_ptr<park::RewardInfo>> RewardInfo;

  // Grants every reward of the level in order.
  void GetReward(float multi) const;
  void Describe(engine::Fields& f);
};

}  // namespace park
