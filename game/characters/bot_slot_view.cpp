/*
 * Sells one employee in steps and creates it once its record is unlocked. Initialize ties the pad
 * to a record in the game's list, sets the step amount and brings in an employee already hired.
 * Each SpendMoney call then moves coins from GameData to the record, and Upgrade follows when the
 * rounded rest reaches zero. The record is reached through botData(), which finds it by Game and
 * index on each call.
 */
#include "game/characters/bot_slot_view.hpp"

#include <string>

#include "engine/core/log.hpp"
#include "engine/nav/nav_agent.hpp"
#include "engine/reflect/registry.hpp"
#include "engine/scene/scene.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/ui/world_label.hpp"
#include "game/characters/bot_factory_move.hpp"
#include "game/characters/bot_machine_mover.hpp"
#include "game/core/bot_resource.hpp"
#include "game/core/game.hpp"
#include "game/core/game_resource.hpp"
#include "game/core/park_context.hpp"
#include "game/economy/money_effect.hpp"

namespace park {

JP_REGISTER_COMPONENT(BotSlotView);

void BotSlotView::Describe(engine::Fields& f) {
  f("FactoryBotNumber", FactoryBotNumber);
  f("title", title);
  f("cost", cost);
  f("spendCount", spendCount);
  f("buy", buy);
  f("botData", sceneBotData_);
  f("spendValue", spendValue);
  f.Action("UpdateInfo", &BotSlotView::UpdateInfo);
  f.Action("SpendMoney", &BotSlotView::SpendMoney);
  f.Action("Upgrade", &BotSlotView::Upgrade);
}

Game* BotSlotView::LiveGame() const { return liveGame_ ? liveGame_.Get() : Game::Instance(); }

BotData& BotSlotView::botData() {
  // The record is found by index, not by a stored pointer, so a reallocation of botDatas cannot
  // leave a stale address behind. If the Game is gone or the index no longer fits, the pad's own
  // record answers.
  if (Game* game = liveGame_.Get())
    if (liveIndex_ >= 0 && liveIndex_ < static_cast<int>(game->gameData.botDatas.size()))
      return game->gameData.botDatas[static_cast<std::size_t>(liveIndex_)];
  return sceneBotData_;
}

// Shares the lookup above, which changes nothing itself, so casting const away here does not
// modify the pad.
const BotData& BotSlotView::botData() const { return const_cast<BotSlotView*>(this)->botData(); }

const BotResource* BotSlotView::botResource() const {
  std::shared_ptr<GameResource> catalogue = GameResource::Instance();
  const BotResource* resource = catalogue ? catalogue->BotResource(botData().type) : nullptr;
  if (!resource)
    engine::Log::Error("[BotSlotView] The resource catalogue has no employee of kind " +
                       std::to_string(static_cast<int>(botData().type)));
  return resource;
}

engine::SceneObject* BotSlotView::Prefab() const {
  const BotResource* resource = botResource();
  return resource ? resource->model.Get() : nullptr;
}

SecuredDouble BotSlotView::Cost() const { return botData().cost.Round(); }

void BotSlotView::Initialize(BotData& data) {
  // The old link is cleared first; otherwise a second call with a record from elsewhere would
  // still resolve to the former slot.
  liveGame_.Reset();
  liveIndex_ = -1;
  if (Game* game = Game::Instance()) {
    auto& list = game->gameData.botDatas;
    // Matched by address, not content, because two slots may hold equal records.
    for (std::size_t i = 0; i < list.size(); ++i)
      if (&list[i] == &data) {
        liveGame_ = game;
        liveIndex_ = static_cast<int>(i);
        break;
      }
  }
  // A record from elsewhere (not the game's own) is held as a copy.
  if (liveIndex_ < 0) sceneBotData_ = data;

  // A cost of 250 in 10 steps gives 25; a cost of 5 gives 0.5, which is raised to 1 so that small
  // prices are still paid in whole coins.
  spendValue = botData().cost / SecuredDouble(static_cast<double>(spendCount));
  if (spendValue < SecuredDouble(1.0)) spendValue = 1.0;
  GenBot();
  UpdateInfo();
}

void BotSlotView::UpdateInfo() {
  if (engine::SceneObject* part = buy.Get()) part->SetActive(!botData().Unlocked());
  if (engine::WorldLabel* label = cost.Get()) label->SetText(Cost().FormattedString());
  if (engine::WorldLabel* label = title.Get()) label->SetText(kTitle);
}

void BotSlotView::SpendMoney() {
  BotData& record = botData();
  // Hired for good: the purchase part is gone and nothing more is owed.
  if (record.Unlocked()) return;
  ParkContext* park = ParkContext::Of(*this);
  if (park && !park->TrainingLetsPay(*sceneObject())) return;
  Game* game = LiveGame();
  if (!game) {
    engine::Log::Error("[BotSlotView] No Game manager: nothing can be paid");
    return;
  }
  GameData& data = game->gameData;
  const SecuredDouble owed = Cost();
  // With a step of 25 and 60 owed, 25 is paid, or the whole balance if that is only 10. With 20
  // owed the step is cut to 20, so the price is never exceeded.
  if (spendValue <= owed) {
    if (data.SpentCoin(spendValue)) {
      record.SpendCost(spendValue);
    } else {
      // Short of a step: the whole balance goes in.
      const SecuredDouble balance = data.money;
      if (spendValue > balance && data.SpentCoin(balance)) record.SpendCost(balance);
    }
  } else if (data.SpentCoin(owed)) {
    record.SpendCost(owed);
  }
  // Tested after rounding, so a remaining fraction such as 0.4 counts as paid and cannot hold up
  // the hiring.
  if (record.cost.Round() <= SecuredDouble(0.0)) Upgrade();
  UpdateInfo();
}

void BotSlotView::Upgrade() {
  BotData& record = botData();
  ParkContext* park = ParkContext::Of(*this);
  // Tested before record.Upgrade(), while the record still tells whether this is a first hire.
  if (!record.Unlocked() && park && park->TrainingQuestNumber() == 1) park->TrainingComplete();
  record.Upgrade();
  GenBot();
  if (engine::SceneObject* part = buy.Get())
    if (auto* spend = part->GetComponent<MoneyEffect>()) spend->StopSpend();
  if (park) park->PlayUpgrade(transform()->position());
}

void BotSlotView::GenBot() {
  // Initialize calls this for hired and unhired slots alike; an unhired one stops here.
  if (!botData().Unlocked() || !scene()) return;
  engine::SceneObject* prefab = Prefab();
  if (!prefab) {
    engine::Log::Error("[BotSlotView] No employee template for the pad '" + sceneObject()->name + "'");
    return;
  }
  engine::SceneObject* bot = scene()->Instantiate(*prefab, transform()->position(), transform()->rotation());
  if (!bot) return;
  employee_ = bot;
  Game* game = LiveGame();
  // For k = 2 a factory employee gets supply number 2 (entry 1) and upper factory index 3, so it
  // serves factories 2 and 3; a machine employee fetches at factory 1.
  const std::int32_t k = FactoryBotNumber;
  // The numbers are set before the employee's first start, where its work routine begins.
  if (bot->name.find(kFactoryEmployeeName) != std::string::npos) {
    if (game) game->BotsFactory.emplace_back(bot);
    if (auto* mover = bot->GetComponent<BotFactoryMove>()) {
      mover->BoxsNumber = k;
      mover->ChipFactorysNumber = 2 * k - 1;
    }
  } else if (bot->name.find(kMachineEmployeeName) != std::string::npos) {
    if (auto* mover = bot->GetComponent<BotMachineMover>()) {
      mover->ChipFactorysNumber = 2 * k - 1;
      mover->Number = k - 1;
    }
  }
  // Applies whatever the employee's name is, while BotsFactory takes only those with the factory
  // name.
  if (game)
    if (auto* navAgent = bot->GetComponent<engine::NavAgent>()) game->EmployeAgents.emplace_back(navAgent);
}

}  // namespace park
