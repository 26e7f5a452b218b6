// The daily quest board: the slots' ranges of entries, progress from the other systems, claims,
// the all-quests bonus, and what survives a start on the same day or a new one.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <climits>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/ui/button.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/slider.hpp"
#include "game/core/park_context.hpp"
#include "game/meta/daily_quest.hpp"
#include "game/meta/daily_quests_data.hpp"
#include "game/meta/daily_quests_manager.hpp"
#include "game/meta/daily_rewards_manager.hpp"
#include "game/meta/every_day_manager.hpp"
#include "game/meta/state_manager.hpp"
#include "tests/game/meta/meta_fixture.hpp"

namespace meta_test {
namespace {

using park::DailyQuest;
using park::DailyQuestsManager;

// Reports visitors from its start, as the visitor loader does (after the board has started).
class PoolFill : public engine::Component {
  JP_COMPONENT(PoolFill)
 public:
  int count = 0;
  void OnStart() override {
    if (park::ParkContext* park = park::ParkContext::Of(*this)) park->Served(count);
  }
};
const bool kPoolFillRegistered = engine::TypeRegistry::RegisterComponent<PoolFill>(50);

// The day's keys as the store's file holds them (what a kill at that moment leaves).
std::map<std::string, std::optional<int>> Committed(const std::string& file) {
  std::map<std::string, std::optional<int>> out;
  for (const char* key : {"LastCurrentDay", "DailyRewardsDay", "RewardGettedToday", "RewardGettedQuests",
                          "AlreadyActionsQuest1", "AlreadyActionsQuest3"})
    out[key] = std::nullopt;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    for (auto& [key, value] : out) {
      sqlite3_stmt* st = nullptr;
      if (sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE key = ?1", -1, &st, nullptr) == SQLITE_OK) {
        sqlite3_bind_text(st, 1, key.c_str(), -1, SQLITE_TRANSIENT);
        if (sqlite3_step(st) == SQLITE_ROW) value = sqlite3_column_int(st, 0);
      }
      sqlite3_finalize(st);
    }
  }
  sqlite3_close(db);
  return out;
}

// Looks at the file between the day change and the managers that read it, as a kill would.
class CommitProbe : public engine::Component {
  JP_COMPONENT(CommitProbe)
 public:
  inline static std::string file;
  inline static std::map<std::string, std::optional<int>> seen;
  void OnWake() override { seen = Committed(file); }
};
const bool kCommitProbeRegistered = engine::TypeRegistry::RegisterComponent<CommitProbe>(
    (park::EveryDayManager::kExecutionOrder + park::DailyRewardsManager::kExecutionOrder) / 2);

struct DailyQuestsTest : MetaTest {
  int entries = 8;
  int poolFill = 0;
  bool withCalendar = false;
  DailyQuestsManager* board = nullptr;
  park::StateManager* stats = nullptr;
  std::vector<DailyQuest*> slots;
  std::vector<engine::SceneObject*> claimButtons, hidden;
  engine::Button* allQuests = nullptr;

  // Entry 0: open 2 areas; 1 to 4: serve 5, 10, 20, 40 visitors; 5 onwards: one station at level
  // 2, 3, 4 ... Bonuses are 100 + the entry number.
  std::shared_ptr<park::DailyQuestsData> Data() const {
    auto data = std::make_shared<park::DailyQuestsData>();
    const int targets[] = {2, 5, 10, 20, 40};
    for (int i = 0; i < entries; ++i) {
      auto& e = data->QuestDatas.emplace_back();
      e.QuestName = "Quest " + std::to_string(i);
      e.QuestInfo = "Info " + std::to_string(i);
      e.ActionCount = i < 5 ? targets[i] : 1;
      e.Bonus = 100 + i;
    }
    return data;
  }

  void StartBoard() {
    Start([this](engine::Scene& s) {
      slots.clear();
      claimButtons.clear();
      hidden.clear();
      Add<park::EveryDayManager>(s, "Day");
      if (withCalendar) {
        Add<CommitProbe>(s, "Probe");
        Add<park::DailyRewardsManager>(s, "Calendar");
      }
      stats = Add<park::StateManager>(s, "Stats");
      Add<PoolFill>(s, "Loader")->count = poolFill;
      engine::SceneObject* obj = s.CreateObject("Board");
      board = obj->AddComponent<DailyQuestsManager>();
      board->DailyQuestsData = Data();
      board->_bonus = 500;
      board->_popup = s.CreateObject("Popup");
      allQuests = Add<engine::Button>(s, "AllQuests");
      board->_buttonClaim = allQuests;
      board->_bonusText = Add<engine::Label>(s, "AllBonus");
      board->_moneyText = Add<engine::Label>(s, "Money");
      for (int i = 0; i < 3; ++i) {
        engine::SceneObject* slotObj = s.CreateObject("Slot" + std::to_string(i));
        auto* q = slotObj->AddComponent<DailyQuest>();
        q->QuestNameText = Add<engine::Label>(s, "Name", &slotObj->transform());
        q->QuestInfoText = Add<engine::Label>(s, "Info", &slotObj->transform());
        q->actionCountText = Add<engine::Label>(s, "Count", &slotObj->transform());
        q->QuestBonusText = Add<engine::Label>(s, "Bonus", &slotObj->transform());
        q->_slider = Add<engine::Slider>(s, "Bar", &slotObj->transform());
        claimButtons.push_back(s.CreateObject("Claim", &slotObj->transform()));
        claimButtons.back()->SetActive(false);
        q->_getRewardButton = claimButtons.back();
        hidden.push_back(s.CreateObject("Progress", &slotObj->transform()));
        q->_objectsToDisable = {hidden.back()};
        slots.push_back(q);
        board->quests.emplace_back(q);
      }
    });
  }
  std::string CountText(int slot) { return slots[slot]->actionCountText->text; }
  void Complete(std::initializer_list<int> ids) {
    for (int id : ids) store().SetInt(DailyQuestsManager::kCompletedPrefix + std::to_string(id), 1);
  }
};

TEST_F(DailyQuestsTest, FirstRunShowsTheFirstEntryOfEachRange) {
  poolFill = 3;
  StartBoard();
  EXPECT_EQ(slots[0]->ID, 0);
  EXPECT_EQ(slots[0]->AlreadyActionCount(), 0);
  EXPECT_EQ(slots[1]->ID, 1);
  EXPECT_EQ(slots[1]->AlreadyActionCount(), 3);  // the pool's visitors count as served
  EXPECT_EQ(slots[2]->ID, 5);
  EXPECT_EQ(slots[2]->AlreadyActionCount(), 0);
  EXPECT_EQ(board->NeedLevelToUpgrade, 2);
  EXPECT_EQ(board->ServedVisitors(), 3);
  EXPECT_EQ(slots[1]->QuestNameText->text, "Quest 1");
  EXPECT_EQ(slots[1]->QuestBonusText->text, "101");
  EXPECT_EQ(slots[1]->_slider->maxValue, 5.0f);
  EXPECT_FALSE(allQuests->interactable);
}

TEST_F(DailyQuestsTest, SlotsWalkTheirRangesPastCompletedEntries) {
  struct Row {
    std::set<int> completed;
    int slot2, slot3, needLevel;
  };
  const Row rows[] = {
      {{}, 1, 5, 2},           {{1, 2, 3}, 4, 5, 2},    {{1, 2, 3, 4}, 4, 5, 2},
      {{1, 3}, 2, 5, 2},       {{5}, 1, 6, 3},          {{5, 6}, 1, 7, 4},
      {{5, 6, 7}, 1, 7, 4},    {{0}, 1, 5, 2},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::PrintToString(r.completed));
    StartBoard();
    store().DeleteAll();
    for (int id : r.completed) Complete({id});
    StartBoard();
    EXPECT_EQ(slots[0]->ID, 0);
    EXPECT_EQ(slots[1]->ID, r.slot2);
    EXPECT_EQ(slots[2]->ID, r.slot3);
    EXPECT_EQ(board->NeedLevelToUpgrade, r.needLevel);
  }
}

TEST_F(DailyQuestsTest, ClaimingSlotTwoMarksItsEntryAndMovesOnUntilTheLast) {
  StartBoard();
  Complete({1, 2, 3});
  StartBoard();
  ASSERT_EQ(slots[1]->ID, 4);
  park::ParkContext::Of(scene()).Served(45);
  EXPECT_EQ(slots[1]->AlreadyActionCount(), 40);  // capped at the target
  board->OpenPopup();
  EXPECT_TRUE(claimButtons[1]->activeSelf());
  EXPECT_FALSE(hidden[1]->activeSelf());

  slots[1]->GetReward();
  EXPECT_EQ(Money(), startMoney + 104);
  EXPECT_TRUE(board->IsCompleted(4));
  EXPECT_EQ(store().GetInt("CompletedDailyQuests4"), 1);
  EXPECT_FALSE(claimButtons[1]->activeSelf());
  EXPECT_TRUE(hidden[1]->activeSelf());
  // The last entry of the range stays, complete again from the all-time count, but it has paid
  // for today: no claim until the next day, also after a start.
  EXPECT_EQ(slots[1]->ID, 4);
  EXPECT_EQ(slots[1]->AlreadyActionCount(), 40);
  const double paid = Money();
  for (int i = 0; i < 5; ++i) {
    park::ParkContext::Of(scene()).Served(1);
    board->OpenPopup();
    EXPECT_FALSE(claimButtons[1]->activeSelf());
    slots[1]->_rewardGetted = false;
    slots[1]->GetReward();
  }
  EXPECT_EQ(Money(), paid);
  EXPECT_EQ(CountText(1), DailyQuest::kDoneTodayText);
  StartBoard();
  board->OpenPopup();
  EXPECT_FALSE(claimButtons[1]->activeSelf());
  slots[1]->GetReward();
  EXPECT_EQ(Money(), paid);
  Quit();

  SetDate(2026, 3, 18);
  StartBoard();
  board->OpenPopup();
  EXPECT_TRUE(claimButtons[1]->activeSelf());
  slots[1]->GetReward();
  EXPECT_EQ(Money(), paid + 104);
}

TEST_F(DailyQuestsTest, ClaimingSlotOneRestartsItsOnlyEntry) {
  StartBoard();
  for (int i = 0; i < 3; ++i) slots[0]->SetAlreadyActionCount(slots[0]->AlreadyActionCount() + 1);
  EXPECT_EQ(slots[0]->AlreadyActionCount(), 2);
  slots[0]->GetReward();
  EXPECT_EQ(Money(), startMoney + 100);
  EXPECT_EQ(slots[0]->ID, 0);
  EXPECT_EQ(slots[0]->AlreadyActionCount(), 0);
  EXPECT_EQ(CountText(0), DailyQuest::kDoneTodayText);
  EXPECT_FALSE(board->IsCompleted(0));
  EXPECT_EQ(store().GetInt("CompletedDailyQuests0", 0), 0);
  // Two more areas the same day: the entry has paid for today.
  slots[0]->SetAlreadyActionCount(2);
  slots[0]->GetReward();
  EXPECT_EQ(Money(), startMoney + 100);
}

TEST_F(DailyQuestsTest, AStationReachingTheLevelCompletesSlotThreeAtOnce) {
  StartBoard();
  park::SlotData station(park::SlotData::Type::ChipMachine, 1, 0.0);
  station.Upgrade();  // level 2
  EXPECT_EQ(slots[2]->AlreadyActionCount(), 1);
  EXPECT_TRUE(board->IsCompleted(5));
  station.Upgrade();  // level 3: slot 3 still waits for level 2 until its bonus is claimed
  EXPECT_EQ(slots[2]->AlreadyActionCount(), 1);

  // Killed before the claim: the next start has moved on, and entry 5's bonus is gone. The
  // progress belonged to entry 5: entry 6 starts at 0, not complete at once.
  StartBoard();
  EXPECT_EQ(slots[2]->ID, 6);
  EXPECT_EQ(board->NeedLevelToUpgrade, 3);
  EXPECT_EQ(slots[2]->AlreadyActionCount(), 0);
  board->OpenPopup();
  EXPECT_FALSE(claimButtons[2]->activeSelf());
  EXPECT_EQ(CountText(2), "0/1");
}

TEST_F(DailyQuestsTest, ProgressSurvivesASameDayStartAndNotANewDay) {
  poolFill = 2;
  StartBoard();
  slots[0]->SetAlreadyActionCount(1);
  board->CompleteQuest3();
  park::ParkContext::Of(scene()).Served(1);
  EXPECT_EQ(board->ServedVisitors(), 3);

  StartBoard();  // killed, started again the same day: the pool adds its 2 again
  EXPECT_FALSE(park::EveryDayManager::IsNewDay);
  EXPECT_EQ(slots[0]->AlreadyActionCount(), 1);
  EXPECT_EQ(slots[2]->ID, 6);
  EXPECT_EQ(slots[2]->AlreadyActionCount(), 0);  // moved on: the progress was entry 5's
  EXPECT_EQ(board->ServedVisitors(), 5);
  EXPECT_EQ(slots[1]->AlreadyActionCount(), 5);
  EXPECT_EQ(stats->VisitorsCount(), 5);
  Quit();

  SetDate(2026, 3, 18);
  StartBoard();
  EXPECT_TRUE(park::EveryDayManager::IsNewDay);
  EXPECT_EQ(slots[0]->AlreadyActionCount(), 0);
  EXPECT_EQ(slots[2]->AlreadyActionCount(), 0);
  EXPECT_EQ(board->ServedVisitors(), 7);
  EXPECT_EQ(slots[1]->AlreadyActionCount(), 5);
}

TEST_F(DailyQuestsTest, TheAllQuestsBonusOpensOnceEachSlotWasClaimedAndPaysOnce) {
  StartBoard();
  auto claim = [&](int slot) {
    slots[slot]->SetAlreadyActionCount(1000);
    slots[slot]->_rewardGetted = false;
    slots[slot]->GetReward();
  };
  park::ParkContext::Of(scene()).Served(5);
  claim(0);
  claim(0);
  claim(1);
  board->OpenPopup();
  EXPECT_FALSE(allQuests->interactable);  // slot 1 twice and slot 2 are two slots
  EXPECT_EQ(board->_completedQuestsTodayCount, 2);
  board->CompleteQuest3();
  claim(2);
  EXPECT_EQ(board->_completedQuestsTodayCount, 3);
  EXPECT_TRUE(allQuests->interactable);

  const double before = Money();
  allQuests->Click();
  allQuests->Click();
  board->GetReward();
  EXPECT_EQ(Money(), before + 500);
  EXPECT_EQ(board->_moneyText->text, std::to_string(static_cast<int>(before + 500)));  // the new balance
  EXPECT_FALSE(allQuests->interactable);

  StartBoard();  // the same day: still claimed
  EXPECT_FALSE(allQuests->interactable);
  board->GetReward();
  EXPECT_EQ(Money(), before + 500);
  Quit();

  SetDate(2026, 3, 18);
  StartBoard();
  EXPECT_EQ(board->_completedQuestsTodayCount, 0);
  EXPECT_FALSE(board->_rewardGetted);
  EXPECT_FALSE(allQuests->interactable);
}

// The day change writes the day with every new-day value in one commit, before anything reads
// them: a kill between any two start steps leaves the old day with its values or the new day with
// its own, and the resets reach the file at start, not with the autosave a second later.
TEST_F(DailyQuestsTest, ADayChangeIsOneCommitAtStart) {
  withCalendar = true;
  CommitProbe::file = (dir / engine::PreferenceStore::kFileName).string();
  StartBoard();
  slots[0]->SetAlreadyActionCount(1);
  board->CompleteQuest3();
  board->GetReward();
  Quit();
  const auto before = Committed(CommitProbe::file);
  ASSERT_EQ(before.at("LastCurrentDay"), 20260317);
  ASSERT_EQ(before.at("DailyRewardsDay"), 1);
  ASSERT_EQ(before.at("AlreadyActionsQuest1"), 1);

  SetDate(2026, 3, 18);
  StartBoard();
  ASSERT_TRUE(park::EveryDayManager::IsNewDay);
  const std::map<std::string, std::optional<int>> newDay = {
      {"LastCurrentDay", 20260318}, {"DailyRewardsDay", 2},          {"RewardGettedToday", std::nullopt},
      {"RewardGettedQuests", 0},    {"AlreadyActionsQuest1", std::nullopt}, {"AlreadyActionsQuest3", std::nullopt}};
  EXPECT_EQ(CommitProbe::seen, newDay) << "what a kill right after the day change leaves";
  EXPECT_EQ(Committed(CommitProbe::file), newDay) << "what a kill after the first frame leaves";
}

TEST_F(DailyQuestsTest, QuestDataWithFewerThanSixEntriesSkipsTheMissingSlots) {
  for (int count : {5, 3, 0}) {
    SCOPED_TRACE(count);
    entries = count;
    engine::LogCapture log;
    StartBoard();
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "at least 6"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "the slot stays empty"));
    board->OpenPopup();
    board->CompleteQuest3();
    park::SlotData station(park::SlotData::Type::ChipMachine, 1, 0.0);
    station.Upgrade();
    park::ParkContext::Of(scene()).Served(2);
    slots[2]->GetReward();
    board->Save();
  }
}

TEST_F(DailyQuestsTest, TheMoneyLabelRoundsHalvesToEven) {
  for (double money : {2.5, 3.5, 1234567.4, 0.0}) {
    startMoney = money;
    StartBoard();
    store().DeleteAll();
    StartBoard();
    board->UpdateMoneyText();
    const char* expected = money == 2.5 ? "2" : money == 3.5 ? "4" : money == 0 ? "0" : "1234567";
    EXPECT_EQ(board->_moneyText->text, expected) << money;
  }
}

TEST_F(DailyQuestsTest, TheVisitorCountStopsAtItsLargestValue) {
  StartBoard();
  store().SetInt(DailyQuestsManager::kServedVisitorsKey, INT_MAX - 1);
  poolFill = 3;  // reported before the board reads the stored count
  StartBoard();
  EXPECT_EQ(board->ServedVisitors(), INT_MAX);
  park::ParkContext::Of(scene()).Served(1);
  EXPECT_EQ(board->ServedVisitors(), INT_MAX);
  EXPECT_EQ(stats->VisitorsCount(), INT_MAX);
  EXPECT_EQ(store().GetInt(DailyQuestsManager::kServedVisitorsKey), INT_MAX);
  EXPECT_EQ(CountText(1).find('-'), std::string::npos) << CountText(1);
}

}  // namespace
}  // namespace meta_test
