#pragma once
#include <cstdint>
#include <string>

#include "engine/reflect/asset.hpp"
#include "game/meta/reward_type.hpp"

namespace park {

// A reward of an achievement level; concrete rewards say what GetReward grants.
class RewardInfo : public engine::Asset {
 public:
  park::RewardType RewardType = park::RewardType::Default;
  std::int32_t Index = 0;
  std::string Key;

  virtual void GetReward(float multi) = 0;

  void Describe(engine::Fields& f) override;
};

}  // namespace park
