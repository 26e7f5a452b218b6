// The park plays the time the player was away with its own code: the same as a headless run in
// which nobody plays, and nothing of it reaches the save until it is whole.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/engine.hpp"
#include "engine/nav/nav_agent.hpp"
#include "engine/ui/label.hpp"
#include "game/core/game.hpp"
#include "game/meta/away_time.hpp"
#include "game/meta/state_manager.hpp"
#include "game/stacks/character.hpp"
#include "game/stacks/sort_slot.hpp"
#include "game/ui/notification_popup.hpp"
#include "sim/away_run.hpp"
#include "sim/simulation.hpp"

namespace park {
namespace {

namespace fs = std::filesystem;

std::string TempDir() {
  char templ[] = "/tmp/jp-away-XXXXXX";
  return mkdtemp(templ) ? std::string(templ) : std::string();
}

// A row of the save file as another program reads it while the game runs.
std::optional<std::string> FileRow(const std::string& dir, const std::string& key) {
  sqlite3* db = nullptr;
  std::optional<std::string> out;
  const std::string path = dir + "/" + engine::PreferenceStore::kFileName;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE key = ?1", -1, &st, nullptr);
    sqlite3_bind_text(st, 1, key.c_str(), -1, SQLITE_TRANSIENT);
    if (sqlite3_step(st) == SQLITE_ROW) {
      auto* v = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
      out = v ? v : "";
    }
    sqlite3_finalize(st);
  }
  sqlite3_close(db);
  return out;
}

// Everything the store holds but the moment of the last save, and where every walker stands.
struct ParkPicture {
  std::vector<std::string> entries;
  std::vector<std::string> walkers;
  std::size_t objects = 0;
  double money = 0;
  std::size_t playerCarries = 0;
};

ParkPicture Picture(engine::App& app) {
  ParkPicture p;
  for (const engine::PreferenceEntry& e : app.prefs().Entries()) {
    if (e.key == AwayTime::kLastRunningKey) continue;
    p.entries.push_back(e.key + "=" + std::to_string(e.intValue) + "/" + std::to_string(e.floatValue) + "/" + e.stringValue);
  }
  for (engine::NavAgent* a : app.scene().FindObjectsOfType<engine::NavAgent>()) {
    const engine::Vec3 at = a->transform()->position();
    p.walkers.push_back(a->sceneObject()->name + " " + std::to_string(at.x) + " " + std::to_string(at.z));
  }
  p.objects = app.scene().ObjectCount();
  if (Game* g = Game::Instance()) p.money = g->gameData.money.Value();
  if (engine::SceneObject* player = app.scene().FindWithTag("Player"))
    if (Character* c = player->GetComponent<Character>(); c && c->sortSlot) p.playerCarries = c->sortSlot->SortObjects().size();
  return p;
}

// A save some minutes into play: the tutorial is done, stations are bought, both kinds of
// employee are hired and visitors come.
class AwayRunTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    base_ = TempDir();
    SimOptions o;
    o.dataDir = base_;
    o.minutes = 12;  // a machine employee is hired by then
    o.progress = false;
    Simulation sim(o);
    std::string error;
    ASSERT_TRUE(sim.Start(error)) << error;
    sim.RunUntilMinute(o.minutes);
    SimReport r = sim.Finish();
    ASSERT_TRUE(r.tutorialCompleted);
  }
  static void TearDownTestSuite() {
    std::error_code ec;
    fs::remove_all(base_, ec);
  }
  std::string CopyOfSave() {
    std::string dir = TempDir();
    for (const auto& f : fs::directory_iterator(base_)) fs::copy(f.path(), dir + "/" + f.path().filename().string());
    copies_.push_back(dir);
    return dir;
  }
  void TearDown() override {
    engine::Clock::ClearOverride();
    std::error_code ec;
    for (auto& d : copies_) fs::remove_all(d, ec);
  }
  inline static std::string base_;
  std::vector<std::string> copies_;
};

TEST_F(AwayRunTest, ThirtyAwayMinutesMatchThirtyMinutesWithoutAutopilot) {
  SimOptions away;
  away.dataDir = CopyOfSave();
  away.minutes = 0;
  away.awayMinutes = 30;
  away.progress = false;
  SimOptions still = away;
  still.dataDir = CopyOfSave();
  still.minutes = 30;
  still.awayMinutes = 0;
  still.autopilot = false;

  // One park at a time: the scene-wide managers are single instances.
  std::string error;
  AwaySummary summary;
  ParkPicture afterAway, afterStill;
  double awayMinutes = 0, stillMinutes = 0;
  {
    Simulation a(away);
    ASSERT_TRUE(a.Start(error)) << error;
    a.RunUntilMinute(a.AwayMinutes() + away.minutes);
    ASSERT_NE(a.Away(), nullptr);
    summary = *a.Away();
    afterAway = Picture(a.app());
    awayMinutes = a.GameMinutes();
    a.Finish();
  }
  int servedBefore = 0, servedAfter = 0;
  {
    Simulation b(still);
    ASSERT_TRUE(b.Start(error)) << error;
    ASSERT_NE(StateManager::Instance(), nullptr);
    servedBefore = StateManager::Instance()->VisitorsCount();
    b.RunUntilMinute(still.minutes);
    afterStill = Picture(b.app());
    servedAfter = StateManager::Instance()->VisitorsCount();
    stillMinutes = b.GameMinutes();
    b.Finish();
  }

  EXPECT_EQ(summary.frames, 30u * 60u * 60u);
  EXPECT_DOUBLE_EQ(awayMinutes, stillMinutes);
  EXPECT_EQ(afterAway.entries, afterStill.entries);
  EXPECT_EQ(afterAway.walkers, afterStill.walkers);
  EXPECT_EQ(afterAway.objects, afterStill.objects);
  // The player took no part: it paid into no pad, collected no pile, carries nothing.
  EXPECT_EQ(afterStill.playerCarries, 0u);
  EXPECT_EQ(afterAway.playerCarries, 0u);
  // The park worked meanwhile, and the summary says how much.
  EXPECT_GT(summary.visitorsServed, 0);
  EXPECT_EQ(summary.visitorsServed, servedAfter - servedBefore);
  EXPECT_GT(summary.goodsMade, 0);
  EXPECT_GT(summary.moneyOnPiles, 0);
}

TEST_F(AwayRunTest, RunCutShortLeavesTheSaveAndAWholeRunIsCommitted) {
  const std::string dir = CopyOfSave();
  const std::optional<std::string> record = FileRow(dir, "GAME_DATA");
  const std::optional<std::string> served = FileRow(dir, "ServedVisitors");
  const std::optional<std::string> stamp = FileRow(dir, AwayTime::kLastRunningKey);
  ASSERT_TRUE(record && served && stamp);
  engine::DateTime lastRun;
  ASSERT_TRUE(engine::DateTime::TryParse(*stamp, &lastRun));
  engine::Clock::SetNowForTests(lastRun.AddTicks(30 * engine::TimeSpan::TicksPerMinute));  // the same day
  engine::AppOptions ao;
  ao.dataDir = dir;
  {
    engine::App app(ao);
    AwayTime::StampSaves(app.prefs());
    app.prefs().HoldCommits(true);  // as at a start with away time: the scene's waking saves wait too
    std::string error;
    ASSERT_TRUE(app.LoadScene("scenes/park.scene.json", &error)) << error;
    AwayRunOptions options;
    options.progressDelay = 0;
    options.progressPeriod = 0;
    bool looked = false;
    options.onProgress = [&](double share) {
      if (share < 0.5) return true;
      // Halfway, as a kill would find the file: as before the run.
      looked = true;
      EXPECT_EQ(FileRow(dir, "GAME_DATA"), record);
      EXPECT_EQ(FileRow(dir, "ServedVisitors"), served);
      EXPECT_EQ(FileRow(dir, AwayTime::kLastRunningKey), stamp);
      return false;
    };
    AwaySummary s = PlayAway(app, 20 * 60, options);
    EXPECT_TRUE(looked);
    EXPECT_TRUE(s.stopped);
    app.Quit();  // the quit path saves what it can; nothing of the run is among it
  }
  EXPECT_EQ(FileRow(dir, "GAME_DATA"), record);
  EXPECT_EQ(FileRow(dir, "ServedVisitors"), served);
  EXPECT_EQ(FileRow(dir, AwayTime::kLastRunningKey), stamp);

  {
    engine::App app(ao);
    AwayTime::StampSaves(app.prefs());
    app.prefs().HoldCommits(true);  // as at a start with away time: the scene's waking saves wait too
    std::string error;
    ASSERT_TRUE(app.LoadScene("scenes/park.scene.json", &error)) << error;
    AwaySummary s = PlayAway(app, 20 * 60);
    EXPECT_FALSE(s.stopped);
    // Committed at once at its end, with the moment of that commit.
    EXPECT_EQ(FileRow(dir, AwayTime::kLastRunningKey), engine::Clock::Now().ToString());
    EXPECT_EQ(FileRow(dir, "GAME_DATA"), app.prefs().GetString("GAME_DATA"));

    ASSERT_TRUE(ShowAwayPopup(s));
    app.Frame();
    NotificationPopup* shown = nullptr;
    for (NotificationPopup* p : app.scene().FindObjectsOfType<NotificationPopup>())
      if (p->title && p->title->text == "While you were away") shown = p;
    ASSERT_NE(shown, nullptr);
    ASSERT_TRUE(shown->status);
    EXPECT_EQ(shown->status->text, s.Text());
    EXPECT_NE(s.Text().find("20 min"), std::string::npos) << s.Text();
    EXPECT_NE(s.Text().find("chips and cards made"), std::string::npos);
  }
}

}  // namespace
}  // namespace park
