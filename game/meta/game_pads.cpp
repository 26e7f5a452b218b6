// Game's pad and station lists name types from the folders above core, which read the game
// record; describing those lists and pairing the pads with their records lives here, above all
// of them, so that core includes nothing higher.
#include <string>

#include "engine/core/log.hpp"
#include "engine/reflect/fields.hpp"
#include "engine/scene/scene_object.hpp"
#include "game/characters/bot_slot_view.hpp"
#include "game/core/game.hpp"
#include "game/economy/slot_view.hpp"
#include "game/production/chip_factory.hpp"

namespace park {

void Game::StartGame() {
  // Records and pads pair by position: a pad without a record is switched off, a record
  // without a pad waits unused (and is kept) in the record.
  if (gameData.slotDatas.size() != slotViews.size())
    engine::Log::Info("[Game] The game record has " + std::to_string(gameData.slotDatas.size()) + " station records for " +
                      std::to_string(slotViews.size()) + " station pads");
  if (gameData.botDatas.size() != botSlotViews.size())
    engine::Log::Info("[Game] The game record has " + std::to_string(gameData.botDatas.size()) + " employee records for " +
                      std::to_string(botSlotViews.size()) + " employee pads");
  for (std::size_t i = 0; i < slotViews.size(); ++i) {
    SlotView* pad = slotViews[i].Get();
    if (!pad) {
      engine::Log::Error(std::string("[Game] Station pad ") + std::to_string(i) + " is missing");
      continue;
    }
    if (i < gameData.slotDatas.size()) pad->Initialize(gameData.slotDatas[i]);
    else pad->sceneObject()->SetActive(false);
  }
  for (std::size_t i = 0; i < botSlotViews.size(); ++i) {
    BotSlotView* pad = botSlotViews[i].Get();
    if (!pad) {
      engine::Log::Error(std::string("[Game] Employee pad ") + std::to_string(i) + " is missing");
      continue;
    }
    if (i < gameData.botDatas.size()) pad->Initialize(gameData.botDatas[i]);
    else pad->sceneObject()->SetActive(false);
  }
}

void Game::Describe(engine::Fields& f) {
  f("slotViews", slotViews);
  f("botSlotViews", botSlotViews);
  f("getBoxPos", getBoxPos);
  f("BotsFactory", BotsFactory);
  f("chipFactorys", chipFactorys);
  // chipMachines, EmployeAgents and Player are filled while the game runs.
}

}  // namespace park
