/*
 * Adds a fixed sum to the live balance on its action; without a Game it warns and changes nothing.
 */
#include "game/core/test.hpp"

#include "engine/core/log.hpp"
#include "engine/reflect/registry.hpp"
#include "game/core/game.hpp"

namespace park {

JP_REGISTER_COMPONENT(Test);

void Test::OnClick() {
  Game* game = Game::Instance();
  if (!game) {
    engine::Log::Warning("[Test] No Game manager: no test money added");
    return;
  }
  game->gameData.AddMoney(kTestMoney);
}

}  // namespace park
