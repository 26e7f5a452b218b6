#include "game/characters/player_position_saver.hpp"

#include "engine/reflect/registry.hpp"

namespace park {

JP_REGISTER_COMPONENT(PlayerPositionSaver);

void PlayerPositionSaver::Describe(engine::Fields&) {}
void PlayerPositionSaver::OnStart() {}
void PlayerPositionSaver::OnQuit() {}

}  // namespace park
