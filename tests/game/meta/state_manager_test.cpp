// The park statistics (revenue text, visitor count) and the park manager's boosts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/nav/nav_agent.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/label.hpp"
#include "game/core/park_context.hpp"
#include "game/meta/park_manager.hpp"
#include "game/meta/state_manager.hpp"
#include "game/production/chip_factory.hpp"
#include "tests/game/meta/meta_fixture.hpp"

namespace meta_test {
namespace {

using park::ParkManager;
using park::StateManager;

// The rows pin three rules. Values are rounded to three decimals with trailing zeros dropped, so
// 12.3456 gives 12.346 and 2000 gives 2K. A suffix appears only above 1000, so exactly 1000 stays
// plain while 1000.4 becomes 1.0004 thousand and prints as 1K. The unit is picked before rounding:
// 999.9996 rounds up to 1000 but gets no K.
TEST(StateManagerText, RevenueTexts) {
  const struct {
    double value;
    const char* text;
  } rows[] = {
      {0, "0"},          {100, "100"},          {999.9996, "1000"}, {1000, "1000"},   {1500, "1.5K"},
      {2000, "2K"},      {1000.4, "1K"},        {2.5e6, "2.5M"},    {1234.5678, "1.235K"},
      {3e9, "3B"},       {0.0005, "0"},         {12.3456, "12.346"},
  };
  for (const auto& r : rows) EXPECT_EQ(StateManager::RevenueText(r.value), r.text) << r.value;
}

struct StatsTest : MetaTest {
  StateManager* stats = nullptr;
  ParkManager* manager = nullptr;
  std::vector<park::ChipFactory*> factories;
  std::vector<engine::NavAgent*> agents;
  engine::SceneObject* popup = nullptr;
  engine::Button* watch = nullptr;
  engine::Button* buy = nullptr;
  float revenue = 500;
  int countedBeforeStart = 0;

  // Builds a park with the statistics, the popup with its two buttons, and the manager priced at
  // 800. The two lists are cleared first because a test may start more than one scene, and
  // pointers from an earlier one must not be mixed with the new ones.
  void StartPark(int factoryCount = 2, int agentCount = 2) {
    Start([&](engine::Scene& s) {
      factories.clear();
      agents.clear();
      stats = Add<StateManager>(s, "Stats");
      stats->_parkRevenueText = Add<engine::Label>(s, "Revenue");
      stats->_visitorsCountText = Add<engine::Label>(s, "Visitors");
      popup = s.CreateObject("Popup");
      watch = Add<engine::Button>(s, "Watch", &popup->transform());
      buy = Add<engine::Button>(s, "Buy", &popup->transform());
      manager = Add<ParkManager>(s, "ParkManager");
      manager->parkManagerPopup = popup;
      manager->watchVideoAdsButton = watch;
      manager->purchaseButton = buy;
      manager->parkManagerPrice = 800;
      for (int i = 0; i < factoryCount; ++i) AddFactory(s);
      for (int i = 0; i < agentCount; ++i) AddAgent(s);
    });
  }
  // Registers the factory twice: in the test's own list for the checks, and in the game's list
  // beside the other factories. It can also be called on a running park, which is how a test adds
  // a factory in the middle of a boost.
  park::ChipFactory* AddFactory(engine::Scene& s) {
    engine::SceneObject* obj = s.CreateObject("Factory");
    obj->SetActive(false);  // its work routine is not under test
    factories.push_back(obj->AddComponent<park::ChipFactory>());
    game->chipFactorys.emplace_back(factories.back());
    return factories.back();
  }
  engine::NavAgent* AddAgent(engine::Scene& s) {
    engine::SceneObject* obj = s.CreateObject("Employee");
    obj->SetActive(false);
    agents.push_back(obj->AddComponent<engine::NavAgent>());
    // The base speed behind the expected values: 8 is one boost, 16 two and 32 three.
    agents.back()->speed = 4;
    game->EmployeAgents.emplace_back(agents.back());
    return agents.back();
  }
  std::string RevenueLabel() { return stats->_parkRevenueText->text; }
  // Counts 60 frames to a second and adds one, so the truncating cast cannot leave the run a frame
  // short of the asked time.
  void RunSeconds(double seconds) { app->RunFrames(static_cast<int>(seconds * 60) + 1); }
};

// Reports are signed changes to a running sum, not new totals: 0 + 1000 + 500 - 1500 ends at 0
// again.
TEST_F(StatsTest, PadsAddRevenueThroughTheirLinkAndTheLabelShowsItPerMinute) {
  StartPark();
  EXPECT_EQ(RevenueLabel(), "0/min");
  park::ParkContext::Of(scene()).ParkRevenueChanged(1000);
  EXPECT_EQ(RevenueLabel(), "1000/min");
  park::ParkContext::Of(scene()).ParkRevenueChanged(500);
  EXPECT_EQ(RevenueLabel(), "1.5K/min");
  park::ParkContext::Of(scene()).ParkRevenueChanged(-1500);
  EXPECT_EQ(RevenueLabel(), "0/min");
}

TEST_F(StatsTest, TheVisitorCountIsRestoredAndAddedTo) {
  StartPark();
  store().SetInt(StateManager::kServedVisitorsKey, 40);
  Start([&](engine::Scene& s) {
    stats = Add<StateManager>(s, "Stats");
    stats->_visitorsCountText = Add<engine::Label>(s, "Visitors");
    // Three visitors counted while the scene woke, before the statistics started.
    stats->SetVisitorsCount(3);
  });
  // The stored 40 is added to the 3 already counted. A start that overwrote the count with the
  // stored value would show 40 and lose those visitors.
  EXPECT_EQ(stats->VisitorsCount(), 43);
  EXPECT_EQ(stats->_visitorsCountText->text, "43");
  park::ParkContext::Of(scene()).Served(1);
  EXPECT_EQ(stats->VisitorsCount(), 44);
  EXPECT_EQ(store().GetInt(StateManager::kServedVisitorsKey), 44);  // stored before any quit
  // This scene has no visitor label, so the count has to come back from the store without one.
  Start([&](engine::Scene& s) { stats = Add<StateManager>(s, "Stats"); });
  EXPECT_EQ(stats->VisitorsCount(), 44);
}

TEST_F(StatsTest, APermanentBoostOwnedAtStartSpeedsEverythingOnce) {
  StartPark();
  store().SetInt(ParkManager::kPurchasedKey, 1);
  Start([&](engine::Scene& s) {
    stats = Add<StateManager>(s, "Stats");
    stats->_parkRevenueText = Add<engine::Label>(s, "Revenue");
    // Set directly on the field, so the figure is already 500 when the owned boost is applied
    // during the start and doubles it to 1000.
    stats->_parkRevenue = revenue;  // what the pads added during the game start
    manager = Add<ParkManager>(s, "ParkManager");
    factories.clear();
    agents.clear();
    AddFactory(s);
    AddAgent(s);
  });
  EXPECT_TRUE(manager->Purchased());
  // One boost divides both factory times by three (0.3 to 0.1, 1 to 1/3) and doubles speeds and
  // revenue.
  EXPECT_FLOAT_EQ(factories[0]->t1, 0.1f);
  EXPECT_FLOAT_EQ(factories[0]->t2, 1.0f / 3.0f);
  EXPECT_FLOAT_EQ(agents[0]->speed, 8);
  EXPECT_EQ(RevenueLabel(), "1000/min");

  manager->PurchaseParkManager();  // already owned: nothing more
  EXPECT_FLOAT_EQ(factories[0]->t1, 0.1f);
  EXPECT_FLOAT_EQ(agents[0]->speed, 8);
  EXPECT_EQ(RevenueLabel(), "1000/min");
}

TEST_F(StatsTest, ATimedBoostUndoesWhatItApplied) {
  StartPark();
  stats->SetParkRevenue(revenue);
  watch->onClick.wired.clear();
  manager->TemporalParkManager(30);
  EXPECT_FLOAT_EQ(factories[0]->t1, 0.1f);
  EXPECT_FLOAT_EQ(factories[1]->t2, 1.0f / 3.0f);
  EXPECT_FLOAT_EQ(agents[0]->speed, 8);
  EXPECT_EQ(RevenueLabel(), "1000/min");
  EXPECT_FALSE(watch->interactable);  // one timed boost at a time from the popup

  // Meanwhile a pad upgrade adds revenue (doubled while the boost runs, as the rest of the
  // figure is), an employee is hired and a factory appears.
  park::ParkContext::Of(scene()).ParkRevenueChanged(20);
  // These two join after the boost was applied, so they keep their base values. The end of the
  // boost must skip them: undoing it on whatever is registered by then would leave the employee at
  // speed 2 and the factory at 0.9.
  engine::NavAgent* hired = AddAgent(scene());
  park::ChipFactory* built = AddFactory(scene());
  RunSeconds(29);
  // The 20 is doubled as well: (500 + 20) * 2 = 1040. Halving at the end then leaves 520, with the
  // pad's share intact.
  EXPECT_EQ(RevenueLabel(), "1.04K/min");
  EXPECT_EQ(manager->TemporalBoostCount(), 1);

  // Together with the 29 seconds before, this passes the 30 second mark by a few frames.
  RunSeconds(1.1);
  EXPECT_EQ(manager->TemporalBoostCount(), 0);
  EXPECT_TRUE(watch->interactable);
  // Compared with a tolerance because dividing by three and multiplying back need not restore the
  // exact float.
  EXPECT_NEAR(factories[0]->t1, 0.3f, 1e-6);
  EXPECT_NEAR(factories[1]->t2, 1.0f, 1e-6);
  EXPECT_FLOAT_EQ(agents[0]->speed, 4);
  EXPECT_FLOAT_EQ(hired->speed, 4);
  EXPECT_FLOAT_EQ(built->t1, 0.3f);
  EXPECT_EQ(RevenueLabel(), "520/min");
}

TEST_F(StatsTest, BoostsStackAndEndInAnyOrder) {
  StartPark(1, 1);
  stats->SetParkRevenue(revenue);
  manager->TemporalParkManager(10);
  manager->PurchaseParkManager();
  manager->TemporalParkManager(20);
  // Three boosts are active, two timed and one permanent, so the time is divided by 3 * 3 * 3 = 27
  // and the speed is 4 * 2 * 2 * 2 = 32.
  EXPECT_NEAR(factories[0]->t1, 0.3f / 27, 1e-7);
  EXPECT_FLOAT_EQ(agents[0]->speed, 32);
  EXPECT_EQ(RevenueLabel(), "4K/min");
  EXPECT_FALSE(popup->activeSelf());
  // Boosts multiply the figure, so each end divides it: 500, 1000, 2000, 4000, then back.
  RunSeconds(10.1);
  // The 10 second boost has ended although it was applied first. That works because each boost is
  // a factor that can be taken out in any order.
  EXPECT_NEAR(factories[0]->t1, 0.3f / 9, 1e-7);
  EXPECT_FLOAT_EQ(agents[0]->speed, 16);
  EXPECT_EQ(RevenueLabel(), "2K/min");
  // With two boosts left the 100 counts four times: 2000 + 400 = 2400.
  park::ParkContext::Of(scene()).ParkRevenueChanged(100);  // a pad during two boosts
  EXPECT_EQ(RevenueLabel(), "2.4K/min");
  RunSeconds(10.1);
  EXPECT_NEAR(factories[0]->t1, 0.1f, 1e-7);
  EXPECT_FLOAT_EQ(agents[0]->speed, 8);
  EXPECT_EQ(RevenueLabel(), "1.2K/min");  // (500 + 100) with the permanent boost
  // Timed boosts running out must not touch the stored purchase.
  EXPECT_EQ(store().GetInt(ParkManager::kPurchasedKey), 1);
}

TEST_F(StatsTest, ThePermanentBoostCostsItsPriceAndIsBoughtOnce) {
  startMoney = 500;
  StartPark(1, 0);
  manager->BuyParkManager();  // short of the price: nothing happens
  EXPECT_FALSE(manager->Purchased());
  EXPECT_EQ(Money(), 500);
  EXPECT_TRUE(buy->interactable);
  // Brings the money to 1000, enough for the price of 800, which leaves the 200 checked below.
  game->gameData.AddMoney(500.0);
  manager->BuyParkManager();
  EXPECT_TRUE(manager->Purchased());
  EXPECT_EQ(Money(), 200);
  EXPECT_FALSE(buy->interactable);
  manager->BuyParkManager();
  EXPECT_EQ(Money(), 200);
  EXPECT_FLOAT_EQ(factories[0]->t1, 0.1f);
}

TEST_F(StatsTest, ThePopupButtonHidesThePopup) {
  StartPark();
  manager->OpenPopup();
  EXPECT_TRUE(popup->activeSelf());
  watch->Click();
  EXPECT_FALSE(popup->activeSelf());
  // Opened again so that ClosePopup is tested on a visible popup, not on one the click already
  // hid.
  manager->OpenPopup();
  manager->ClosePopup();
  EXPECT_FALSE(popup->activeSelf());
}

}  // namespace
}  // namespace meta_test
