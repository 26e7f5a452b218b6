/*
 * Describes the coin amount along with the shared reward fields and logs a line on claim.
 */
#include "game/meta/coin_daily_reward.hpp"

#include "engine/core/log.hpp"
#include "engine/reflect/registry.hpp"

namespace park {

JP_REGISTER_ASSET(CoinDailyReward);

void CoinDailyReward::Describe(engine::Fields& f) {
  DescribeReward(f);
  f("coin", coin);
}

void CoinDailyReward::GetReward() { engine::Log::Info(kClaimLog); }

}  // namespace park
