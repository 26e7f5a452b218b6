// The seven-day calendar and the day change across starts, quits, kills and the back button.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/reflect/json.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/label.hpp"
#include "game/meta/daily_rewards_manager.hpp"
#include "game/meta/every_day_manager.hpp"
#include "game/meta/state_manager.hpp"
#include "tests/game/meta/meta_fixture.hpp"

namespace meta_test {
namespace {

using engine::Json;
using park::DailyRewardsManager;

// Builds a whole reward scene from JSON, so the manager finds its widgets by path as it would in a
// scene file. A test sets revenue and slots before StartPark, which reads them while it builds the
// scene.
struct DailyRewardsTest : MetaTest {
  float revenue = 100;  // the park earns something unless a test says otherwise
  int slots = 7;
  DailyRewardsManager* manager = nullptr;

  // Starts a new run on the same preferences. The run before it is dropped without a quit, so a
  // test that wants the quit-time writers calls Quit first, and one that leaves it out plays a
  // killed process.
  void StartPark() {
    Json objects = Json::array();
    objects.push_back({{"name", "Day"}, {"components", {{{"type", "EveryDayManager"}}}}});
    objects.push_back({{"name", "Stats"}, {"components", {{{"type", "StateManager"}, {"_parkRevenue", revenue}}}}});
    // Both popups begin inactive, so one that is active after the start was opened by the manager.
    objects.push_back({{"name", "Popup"}, {"active", false}});
    objects.push_back({{"name", "RewardPopup"}, {"active", false}});
    objects.push_back({{"name", "Paid"}, {"components", {{{"type", "Label"}}}}});
    objects.push_back({{"name", "Note"}, {"components", {{{"type", "Label"}}}}});
    objects.push_back({{"name", "Waiting"}, {"active", false}, {"components", {{{"type", "Label"}}}}});
    // These four lists run in parallel: entry i of each belongs to slot i.
    Json slotObjects = Json::array(), bonus = Json::array(), clear = Json::array(), focus = Json::array(),
         buttons = Json::array();
    for (int i = 0; i < slots; ++i) {
      // Slot 0 is named S0, which gives paths such as Slots/S0/Bonus for the manager's lists.
      const std::string n = "S" + std::to_string(i);
      slotObjects.push_back({{"name", n},
                             {"children",
                              {{{"name", "Bonus"}, {"components", {{{"type", "Label"}}}}},
                               {{"name", "Clear"}, {"active", false}},
                               {{"name", "Focus"}, {"active", false}},
                               {{"name", "Claim"}, {"components", {{{"type", "Button"}}}}}}}});
      bonus.push_back("Slots/" + n + "/Bonus");
      clear.push_back("Slots/" + n + "/Clear");
      focus.push_back("Slots/" + n + "/Focus");
      buttons.push_back("Slots/" + n + "/Claim");
    }
    objects.push_back({{"name", "Slots"}, {"children", slotObjects}});
    // The widget lists are as long as slots, while the rewards always have seven entries. With
    // three slots, days 4 to 7 still have an amount but no widgets to show it.
    objects.push_back({{"name", "Rewards"},
                       {"components",
                        {{{"type", "DailyRewardsManager"},
                          {"_popup", "Popup"},
                          {"_rewardPopup", "RewardPopup"},
                          {"_rewardPopupBonusText", "Paid"},
                          {"_rewardPopupNoteText", "Note"},
                          {"_waitingText", "Waiting"},
                          {"_bonusText", bonus},
                          {"_clearIcon", clear},
                          {"_focusIcon", focus},
                          {"_claimButtons", buttons},
                          {"_rewards", {10, 20, 30, 40, 50, 60, 70}}}}}});
    StartScene(objects);
    Find();
  }
  // Has to run after every load or reload, since each one builds a new manager and the old pointer
  // no longer refers to the current scene.
  void Find() { manager = DailyRewardsManager::Instance(); }

  engine::SceneObject* Obj(const std::string& path) { return scene().FindByPath(path); }
  // Clear, Focus and Claim take a slot index from 0 to 6, while the manager's _day runs from 1 to
  // 7. Day 3 is therefore slot 2.
  engine::SceneObject* Clear(int i) { return Obj("Slots/S" + std::to_string(i) + "/Clear"); }
  engine::SceneObject* Focus(int i) { return Obj("Slots/S" + std::to_string(i) + "/Focus"); }
  engine::Button* Claim(int i) { return Obj("Slots/S" + std::to_string(i) + "/Claim")->GetComponent<engine::Button>(); }
  std::string BonusText(int i) {
    return Obj("Slots/S" + std::to_string(i) + "/Bonus")->GetComponent<engine::Label>()->text;
  }
  bool PopupShown() { return Obj("Popup")->activeSelf(); }
  std::string Text(const std::string& path) { return Obj(path)->GetComponent<engine::Label>()->text; }
  park::StateManager* Stats() { return Obj("Stats")->GetComponent<park::StateManager>(); }
  // A start that is no new day: the slot stays, nothing opens, and a claim pays nothing more.
  void ExpectNoNewDay(int day, double paid) {
    EXPECT_FALSE(park::EveryDayManager::IsNewDay);
    EXPECT_EQ(manager->_day, day);
    EXPECT_FALSE(PopupShown());
    // The click is made even when the button no longer reacts. The balance is what proves that the
    // day is not paid twice.
    Claim(day - 1)->Click();
    EXPECT_EQ(Money(), paid);
  }
  int ClearMarks() {
    int n = 0;
    for (int i = 0; i < slots; ++i) n += Clear(i)->activeSelf() ? 1 : 0;
    return n;
  }
};

TEST_F(DailyRewardsTest, OnTheFirstDayAClaimWaitsUntilTheParkEarnsAndThenPaysItsAmount) {
  // Zero revenue has to be set before the start, because it goes into the StateManager's entry in
  // the scene.
  revenue = 0;
  StartPark();
  // The first start of all is not a new day, yet its slot is open and the popup appears. The popup
  // therefore cannot depend on IsNewDay alone.
  EXPECT_FALSE(park::EveryDayManager::IsNewDay);
  EXPECT_EQ(manager->_day, 1);
  EXPECT_TRUE(PopupShown());
  EXPECT_TRUE(Focus(0)->activeSelf());
  EXPECT_EQ(ClearMarks(), 0);
  EXPECT_FALSE(Obj("Waiting")->activeSelf());
  for (int i = 0; i < 7; ++i) EXPECT_EQ(BonusText(i), std::to_string(10 * (i + 1)));

  // The popup says what happens to the amount it shows: nothing is paid yet, and it waits.
  Claim(0)->Click();
  EXPECT_EQ(Money(), startMoney);
  EXPECT_FALSE(PopupShown());
  EXPECT_TRUE(Obj("RewardPopup")->activeSelf());
  EXPECT_EQ(Text("Paid"), "10");
  EXPECT_EQ(Text("Note"), DailyRewardsManager::kWaitingNote);
  EXPECT_TRUE(Obj("Waiting")->activeSelf());
  // Only the amount is looked for, so the wording around it is free to change.
  EXPECT_NE(Text("Waiting").find("10"), std::string::npos);
  // Waiting already counts as claimed: the button is off although no money has moved.
  EXPECT_FALSE(Claim(0)->interactable);
  EXPECT_EQ(manager->WaitingAmount(), 10);
  manager->CloseRewardPopup();

  // The wait survives a start, and ends the moment the park earns.
  StartPark();
  EXPECT_EQ(manager->WaitingAmount(), 10);
  EXPECT_FALSE(PopupShown());
  // Ten frames without income show that time alone does not release the amount.
  app->RunFrames(10);
  EXPECT_EQ(Money(), startMoney);
  // Revenue changes in the running park, and a single frame is enough for the manager to notice it
  // and pay.
  Stats()->SetParkRevenue(100);
  app->RunFrames(1);
  EXPECT_EQ(Money(), startMoney + 10);
  EXPECT_TRUE(Obj("RewardPopup")->activeSelf());
  EXPECT_EQ(Text("Paid"), "10");
  EXPECT_EQ(Text("Note"), "");
  EXPECT_FALSE(Obj("Waiting")->activeSelf());
  EXPECT_EQ(manager->WaitingAmount(), 0);
  // Further frames and another start must not pay the 10 again, so the balance stays at 1010.
  app->RunFrames(10);
  StartPark();
  app->RunFrames(10);
  EXPECT_EQ(Money(), startMoney + 10);

  // A park that earns from the start is paid at once.
  store().DeleteAll();
  revenue = 100;
  // With the store wiped this is a first start again: the balance is back at 1000 and day 1 is
  // open, so one claim gives 1010.
  StartPark();
  Claim(0)->Click();
  EXPECT_EQ(Money(), startMoney + 10);
  EXPECT_EQ(Text("Note"), "");
}

TEST_F(DailyRewardsTest, OnlyTodaysButtonClaimsAndASecondClaimPaysNothing) {
  StartPark();
  // Slot 1 is tomorrow's, and its button does nothing today.
  Claim(1)->Click();
  EXPECT_EQ(Money(), startMoney);
  Claim(0)->Click();
  EXPECT_EQ(Money(), startMoney + 10);
  Claim(0)->Click();
  // Calling GetReward directly goes round the button, so this checks the manager's own guard and
  // not just the disabled widget.
  manager->GetReward();
  EXPECT_EQ(Money(), startMoney + 10);
  // The claim also takes the listener off the button, so a later click has nothing to call.
  EXPECT_EQ(Claim(0)->onClick.ListenerCount(), 0u);
}

// Each row: where the previous run ended, the date of the next start, and what that start shows.
TEST_F(DailyRewardsTest, DayChangesAcrossStarts) {
  struct Row {
    const char* name;
    int storedDay;  // the calendar slot the previous run ended on
    bool claimed;   // the previous run claimed its slot
    int nextYear, nextMonth, nextDay;
    bool newDay;
    int day;
    bool popup;
    int clearMarks;
  };
  // A new day moves the slot by one, however many days went by: 20 March is three days after the
  // 17th, yet slot 3 becomes 4. After slot 7 the week starts again at 1 with no marks. Slots
  // before the current one carry a clear mark, and the current one joins them once claimed, so day
  // 3 shows three marks when claimed and two when not. A date earlier than the stored one is no
  // new day.
  const Row rows[] = {
      {"new day after day 7", 7, true, 2026, 3, 18, true, 1, true, 0},
      {"new day after day 3", 3, true, 2026, 3, 20, true, 4, true, 3},
      {"same day after a claim", 3, true, 2026, 3, 17, false, 3, false, 3},
      {"same day, not claimed", 3, false, 2026, 3, 17, false, 3, true, 2},
      {"same day of another month", 3, true, 2026, 4, 17, true, 4, true, 3},
      {"same day of another year", 3, true, 2027, 3, 17, true, 4, true, 3},
      {"the clock moved back a day", 3, true, 2026, 3, 16, false, 3, false, 3},
      {"the clock moved back a month", 3, false, 2026, 2, 18, false, 3, true, 2},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    SetDate(2026, 3, 17);
    // This run is only there to give access to the store and a manager. The state the row
    // describes is written over it below.
    StartPark();
    store().DeleteAll();
    // The date is kept as one number, year, month and day side by side, so 17 March 2026 is
    // 20260317 and a later date is always a larger number.
    store().SetInt(park::EveryDayManager::kLastCurrentDayKey, 20260317);
    store().SetInt(DailyRewardsManager::kDailyRewardsDayKey, r.storedDay);
    store().SetInt(DailyRewardsManager::kRewardGettedTodayKey, r.claimed ? 1 : 0);
    // The live fields get the same values as the store, so a write made during Quit cannot put
    // back what this run had before.
    manager->_day = r.storedDay;
    manager->_rewardTodayGetted = r.claimed;
    Quit();

    SetDate(r.nextYear, r.nextMonth, r.nextDay);
    StartPark();
    EXPECT_EQ(park::EveryDayManager::IsNewDay, r.newDay);
    EXPECT_EQ(manager->_day, r.day);
    EXPECT_EQ(PopupShown(), r.popup);
    EXPECT_EQ(ClearMarks(), r.clearMarks);
    // The focus follows the current slot whether or not it has been claimed.
    EXPECT_TRUE(Focus(r.day - 1)->activeSelf());
  }
}

TEST_F(DailyRewardsTest, AKilledRunOrTheBackButtonDoesNotPayTheDayAgain) {
  StartPark();
  Claim(0)->Click();
  Quit();

  SetDate(2026, 3, 18);
  StartPark();  // a new day: slot 2
  ASSERT_TRUE(park::EveryDayManager::IsNewDay);
  Claim(1)->Click();
  const double paid = Money();
  // The two claims add up: 1000 + 10 + 20 = 1030.
  EXPECT_EQ(paid, startMoney + 10 + 20);

  // Killed without the quit-time save: the same day starts again on slot 2, already claimed.
  StartPark();
  ExpectNoNewDay(2, paid);

  // A new day, then the back button's reload within that run.
  SetDate(2026, 3, 19);
  StartPark();
  ASSERT_TRUE(park::EveryDayManager::IsNewDay);
  ASSERT_EQ(manager->_day, 3);
  // A reload stays in the same process, and the fixture does not touch IsNewDay here. The game
  // itself has to turn it off, or this load would pass for one more day.
  ReloadScene();
  Find();
  ASSERT_TRUE(manager);
  EXPECT_FALSE(park::EveryDayManager::IsNewDay);
  EXPECT_EQ(manager->_day, 3);
  // The day had not been claimed before the reload, so its popup opens again and its 30 can still
  // be collected.
  EXPECT_TRUE(PopupShown());
  Claim(2)->Click();
  EXPECT_EQ(Money(), paid + 30);
  ReloadScene();
  Find();
  EXPECT_EQ(manager->_day, 3);
  EXPECT_FALSE(PopupShown());
  // After the second reload the claim is already on record, so the same button pays nothing.
  Claim(2)->Click();
  EXPECT_EQ(Money(), paid + 30);
}

TEST_F(DailyRewardsTest, MovingTheClockToAndFroPaysNoDayTwice) {
  StartPark();
  Claim(0)->Click();
  Quit();
  SetDate(2026, 3, 18);
  StartPark();
  ASSERT_TRUE(park::EveryDayManager::IsNewDay);
  Claim(1)->Click();
  const double paid = Money();
  Quit();
  // None of these dates is later than the 18th, the last day that counted. Going back to the 17th
  // and forward again to the 18th therefore opens nothing, and slot 2 stays claimed.
  for (int day : {17, 18, 16, 18, 17, 18}) {
    SCOPED_TRACE(day);
    SetDate(2026, 3, day);
    StartPark();
    ExpectNoNewDay(2, paid);
    Quit();
  }
  // The first date past the 18th counts as new and moves the calendar on by one slot.
  SetDate(2026, 3, 19);
  StartPark();
  EXPECT_TRUE(park::EveryDayManager::IsNewDay);
  EXPECT_EQ(manager->_day, 3);
}

TEST_F(DailyRewardsTest, ARunPastMidnightBelongsToItsStartDayAndTheNextStartIsANewDay) {
  SetDate(2026, 3, 17, 23);
  StartPark();
  Claim(0)->Click();
  // SetDate takes whole hours only, so the clock is set directly to reach twenty past midnight.
  engine::Clock::SetNowForTests(*engine::DateTime::FromParts(2026, 3, 18, 0, 20));
  app->RunFrames(30);
  EXPECT_EQ(manager->_day, 1);  // the running day stays the one it started on
  // The quit happens on the 18th, but it must not record that date as the last day. If it did, the
  // start at 09:00 would find the 18th already used and open no new slot.
  Quit();
  SetDate(2026, 3, 18, 9);
  StartPark();
  EXPECT_TRUE(park::EveryDayManager::IsNewDay);
  EXPECT_EQ(manager->_day, 2);
  EXPECT_TRUE(PopupShown());
}

TEST_F(DailyRewardsTest, AStoredDayOfTheMonthFromAnEarlierVersionStillCounts) {
  struct Row {
    int stored;  // what an earlier version stored: the day of the month
    bool newDay;
  };
  // Today is the 17th. A stored 17 is taken as today, while 16 and 3 are taken as other days.
  for (const Row& r : {Row{17, false}, Row{16, true}, Row{3, true}}) {
    SCOPED_TRACE(r.stored);
    StartPark();
    store().SetInt(park::EveryDayManager::kLastCurrentDayKey, r.stored);
    Quit();
    StartPark();
    EXPECT_EQ(park::EveryDayManager::IsNewDay, r.newDay);
    // Whatever form was stored, the start writes the full date back, so the short form is met only
    // once.
    EXPECT_EQ(store().GetInt(park::EveryDayManager::kLastCurrentDayKey), 20260317);
    // Wiping the store keeps one row's calendar and date out of the next.
    store().DeleteAll();
  }
}

TEST_F(DailyRewardsTest, AStoredDayOutsideTheWeekCountsAsDayOne) {
  // Valid days are 1 to 7. The values 0 and 8 sit just outside either end, and -3 covers a
  // negative number.
  for (int stored : {0, 8, -3}) {
    SCOPED_TRACE(stored);
    StartPark();
    store().SetInt(DailyRewardsManager::kDailyRewardsDayKey, stored);
    manager->_day = stored;
    // Saved by hand, because no Quit runs before the next start.
    store().Save();
    engine::LogCapture log;
    StartPark();
    EXPECT_EQ(manager->_day, 1);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "DailyRewardsDay"));
  }
}

TEST_F(DailyRewardsTest, ACalendarWithFewerSlotsSkipsTheMissingOnesWithAWarning) {
  // Day 4 needs slot index 3, but three slots end at index 2.
  slots = 3;
  StartPark();
  store().SetInt(DailyRewardsManager::kDailyRewardsDayKey, 4);
  store().SetInt(DailyRewardsManager::kRewardGettedTodayKey, 0);
  engine::LogCapture log;
  StartPark();
  EXPECT_EQ(manager->_day, 4);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "day slot"));
  // The three slots that exist all lie before day 4, so each has its mark.
  EXPECT_EQ(ClearMarks(), 3);
  // There is no button for day 4, so the claim goes straight to the manager. It pays the fourth
  // amount: 1000 + 40 = 1040.
  manager->GetReward();
  EXPECT_EQ(Money(), startMoney + 40);
}

}  // namespace
}  // namespace meta_test
