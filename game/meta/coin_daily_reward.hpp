#pragma once
#include <cstdint>

#include "game/meta/daily_reward.hpp"

namespace park {

// A calendar reward of coins. Claiming it is only logged: the amount is shown, not paid.
class CoinDailyReward : public DailyReward {
  JP_ASSET(CoinDailyReward)
 public:
  static constexpr const char* kClaimLog = "Got ok";

  std::int32_t coin = 0;

  void Describe(engine::Fields& f) override;
  void GetReward() override;
};

}  // namespace park
