/*
 * Makes the quest list asset known to the engine's reflection registry.
 */
#include "game/meta/daily_quests_data.hpp"

#include "engine/reflect/registry.hpp"

namespace park {

JP_REGISTER_ASSET(DailyQuestsData);

}  // namespace park
