/*
 * Answers queries about the machines and employees in the live record, and logs a summary of them
 * when it refreshes. Nothing is cached: each query walks the record held by Game again, so a level
 * change shows in the next call. The enable and disable hooks tie the refresh to the UPGRADE
 * event, while the start hook schedules one refresh of its own.
 */
#include "game/core/game_controller.hpp"

#include <string>

#include "engine/core/log.hpp"
#include "engine/reflect/registry.hpp"
#include "game/core/event_dispatcher.hpp"
#include "game/core/game.hpp"

namespace park {

JP_REGISTER_COMPONENT(GameController);

// The pointers lead into Game's own deque, so writing through them changes the live record. Use
// them at once: replacing or shortening that list leaves them dangling.
std::vector<SlotData*> GameController::MachineDatas() const {
  std::vector<SlotData*> out;
  if (Game* game = Game::Instance())
    for (SlotData& s : game->gameData.slotDatas)
      if (s.type == SlotData::Type::ChipMachine || s.type == SlotData::Type::CardMachine) out.push_back(&s);
  return out;
}

std::vector<SlotData*> GameController::UnlockedMachines() const {
  std::vector<SlotData*> out;
  for (SlotData* s : MachineDatas())
    if (s->level > 0) out.push_back(s);
  return out;
}

// Appending to the deque, as AddPerson does, keeps pointers from an earlier call valid, but the
// new record is only in a later list.
std::vector<BotData*> GameController::BotDatas() const {
  std::vector<BotData*> out;
  if (Game* game = Game::Instance())
    for (BotData& b : game->gameData.botDatas) out.push_back(&b);
  return out;
}

std::vector<BotData*> GameController::UnlockedBotDatas() const {
  std::vector<BotData*> out;
  for (BotData* b : BotDatas())
    if (b->level > 0) out.push_back(b);
  return out;
}

void GameController::OnEnabled() { EventDispatcher::Instance().AddListener(EventKey::UPGRADE, this, &GameController::Refresh); }

// Names the same object and method as OnEnabled, so the pair leaves no listener behind on a
// disabled controller.
void GameController::OnDisabled() {
  EventDispatcher::Instance().RemoveListener(EventKey::UPGRADE, this, &GameController::Refresh);
}

void GameController::OnStart() { StartRoutine(RefreshNextFrame()); }

engine::Routine GameController::RefreshNextFrame() {
  co_await engine::NextFrame();
  Refresh();
}

// Changes nothing but the counter, which goes up even without a Game; the record's counts are then
// 0. Machine levels 0, 2 and 1 are logged as 3 machines, 2 unlocked.
void GameController::Refresh() {
  refreshes_++;
  int upgradeObjects = 0;
  // Entries whose reference is empty are not counted.
  for (const auto& o : factoryUpgrades) upgradeObjects += o ? 1 : 0;
  const auto machines = MachineDatas();
  const auto bots = BotDatas();
  int unlockedMachines = 0;
  for (SlotData* s : machines) unlockedMachines += s->level > 0 ? 1 : 0;
  int hired = 0;
  for (BotData* b : bots) hired += b->level > 0 ? 1 : 0;
  engine::Log::Debug(std::string("[GameController] ") + std::to_string(machines.size()) + " machines (" +
                     std::to_string(unlockedMachines) + " unlocked), " + std::to_string(bots.size()) +
                     " employee slots (" + std::to_string(hired) + " hired), " + std::to_string(upgradeObjects) +
                     " factory upgrade objects");
}

}  // namespace park
