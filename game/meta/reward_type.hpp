/*
 * Fixes the reward kinds' numbers; Default is the negative one.
 */
#pragma once
#include <cstdint>

namespace park {

enum class RewardType : std::int32_t { Default = -1, Currency = 0, Card = 1, Box = 2 };

}  // namespace park
