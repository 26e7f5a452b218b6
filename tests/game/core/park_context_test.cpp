/*
 * Checks that a ParkContext belongs to one loaded scene. In a bare scene its reports are skipped,
 * with one warning for each missing system, and a cleared scene starts that count afresh. In the
 * real park scene, a reload must drop the old context with its receivers and connect the new
 * statistics to the new one.
 */
#include "game/core/park_context.hpp"

#include <gtest/gtest.h>

#include <string>

#include "engine/engine.hpp"
#include "engine/platform/notifications.hpp"
#include "game/core/game_manager.hpp"
#include "game/core/game_resource.hpp"
#include "game/meta/state_manager.hpp"

namespace {

using park::ParkContext;

TEST(ParkContextTest, AParkWithoutItsSystemsSkipsTheReportsAndSaysSoOncePerPark) {
  engine::App app;
  ParkContext& park = ParkContext::Of(app.scene());
  engine::LogCapture log;
  // Two passes make each report twice, so a count of one below shows that the second pass stayed
  // silent.
  for (int i = 0; i < 2; ++i) {
    EXPECT_TRUE(park.TrainingCompleted()) << "a park without a tutorial has none to finish";
    EXPECT_EQ(park.TrainingQuestNumber(), -1);
    park.TrainingComplete();
    EXPECT_TRUE(park.TrainingLetsPay(*app.scene().CreateObject("Pad")));
    park.ParkRevenueChanged(10);
    park.Served(1);
    park.LevelRaised(2);
    park.PlayUpgrade(engine::Vec3(0));
  }
  const std::string expected[] = {"No Training", "No StateManager in this park: its reports",
                                  "No DailyQuestsManager", "No StateManager in this park: served visitors",
                                  "No daily quest board"};
  for (const std::string& text : expected) {
    int n = 0;
    for (const engine::LogEntry& e : log.Entries())
      if (e.level == engine::LogLevel::Warning && e.text.find(text) != std::string::npos) n++;
    EXPECT_EQ(n, 1) << text;
  }
  // The total must equal the five listed texts, so a warning from PlayUpgrade or another call
  // would fail here.
  EXPECT_EQ(log.Count(engine::LogLevel::Warning), std::size(expected)) << "sounds nobody plays are not a fault";

  // The next scene has a context of its own, which says so again.
  app.scene().Clear(false);
  engine::LogCapture again;
  // The context is fetched again because the one behind park went with the cleared scene.
  ParkContext::Of(app.scene()).Served(1);
  EXPECT_EQ(again.Count(engine::LogLevel::Warning), 2u);
}

// Reset runs in the constructor and destructor bodies, where app is alive, since members are built
// before the first and destroyed after the second.
struct ReloadTest : ::testing::Test {
  engine::App app;
  ReloadTest() { Reset(); }
  ~ReloadTest() override { Reset(); }
  static void Reset() {
    park::GameManager::SetState(park::GameState::None);
    park::GameResource::SetInstance(nullptr);
    engine::Notifications::Default().Reset();
  }
};

TEST_F(ReloadTest, AReloadedParkGetsAFreshContextAndTheUnloadedParksReceiversAreNeverCalled) {
  std::string error;
  ASSERT_TRUE(app.LoadScene("scenes/park.scene.json", &error)) << error;
  app.RunFrames(2);
  ParkContext& before = ParkContext::Of(app.scene());
  ASSERT_TRUE(before.parkRevenueChanged.HasReceivers()) << "the park's statistics listen";
  int heard = 0;
  // The connection handle stays usable after its signal is gone, which lets the test ask
  // Connected() once the park has been unloaded.
  engine::Connection old = before.parkRevenueChanged.Connect([&](double) { heard++; });
  before.ParkRevenueChanged(1);
  EXPECT_EQ(heard, 1);

  app.RequestReload();
  // RequestReload only asks; the reload happens within this frame. From here on the reference
  // named before must not be used.
  app.Frame();
  EXPECT_FALSE(old.Connected()) << "the unloaded park's context is gone";
  ParkContext& after = ParkContext::Of(app.scene());
  EXPECT_TRUE(after.parkRevenueChanged.HasReceivers()) << "the reloaded park's statistics listen anew";
  park::StateManager* stats = park::StateManager::Instance();
  ASSERT_NE(stats, nullptr);
  // The baseline is read from the new manager after the reload, so the rise can come only from the
  // report that follows.
  const float revenue = stats->ParkRevenue();
  after.ParkRevenueChanged(5);
  EXPECT_EQ(heard, 1);
  EXPECT_GT(stats->ParkRevenue(), revenue);
}

}  // namespace
