/*
 * Describes the fields that concrete rewards share through this base.
 */
#include "game/meta/reward_info.hpp"

namespace park {

void RewardInfo::Describe(engine::Fields& f) {
  f("RewardType", RewardType);
  f("Index", Index);
  f("Key", Key);
}

}  // namespace park
