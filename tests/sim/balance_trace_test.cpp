// The balance trace and the durable save of a running simulation: what the crash check reads.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/platform/clock.hpp"
#include "engine/platform/quit_signal.hpp"
#include "engine/scene/scene.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/store/preference_store.hpp"
#include "game/core/settings.hpp"
#include "sim/balance_trace.hpp"
#include "sim/simulation.hpp"

namespace park {
namespace {

std::vector<double> TracedBalances(const std::string& path) {
  std::ifstream f(path);
  std::string line;
  std::getline(f, line);
  EXPECT_EQ(line, "# monotonic_seconds balance levels");
  std::vector<double> balances;
  double previousTime = 0;
  while (std::getline(f, line)) {
    std::istringstream in(line);
    double t = 0, b = 0;
    std::string levels, rest;
    EXPECT_TRUE(in >> t >> b >> levels) << line;
    EXPECT_EQ(levels.rfind("s:", 0), 0u) << line;
    EXPECT_NE(levels.find("/b:"), std::string::npos) << line;
    EXPECT_FALSE(in >> rest) << line;
    EXPECT_GE(t, previousTime) << "time runs forward";
    previousTime = t;
    balances.push_back(b);
  }
  return balances;
}

TEST(BalanceTraceTest, EveryFallIsWrittenAtOnce) {
  const std::string path = ::testing::TempDir() + "/jp_balance_trace.txt";
  {
    BalanceTrace trace;
    std::string error;
    ASSERT_TRUE(trace.Open(path, error)) << error;
    for (double b : {100.0, 120.0, 130.0, 90.0, 95.0, 40.0, 40.0, 41.0, 12.5}) trace.Record(b);
    // Without closing: every line is already in the file, as after a kill.
    std::vector<double> seen = TracedBalances(path);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front(), 100.0);
    // Rises may be left to the periodic line; falls never are.
    std::vector<double> falls;
    for (double b : seen)
      if (b == 90.0 || b == 40.0 || b == 12.5) falls.push_back(b);
    EXPECT_EQ(falls, (std::vector<double>{90.0, 40.0, 12.5}));
  }
  BalanceTrace bad;
  std::string error;
  EXPECT_FALSE(bad.Open(::testing::TempDir() + "/no/such/folder/trace.txt", error));
  EXPECT_NE(error.find("trace.txt"), std::string::npos);
  EXPECT_NE(error.find("No such file"), std::string::npos) << error;
  // A file that takes no byte is said so at once, not found empty after the run.
  EXPECT_FALSE(bad.Open("/dev/full", error));
  EXPECT_NE(error.find("No space left"), std::string::npos) << error;
}

TEST(BalanceTraceTest, ALevelChangeIsWrittenAtOnce) {
  const std::string path = ::testing::TempDir() + "/jp_balance_levels.txt";
  BalanceTrace trace;
  std::string error;
  ASSERT_TRUE(trace.Open(path, error)) << error;
  trace.Record(10, "s:1,0/b:0");
  trace.Record(12, "s:1,1/b:0");
  std::ifstream f(path);
  std::string all((std::istreambuf_iterator<char>(f)), {});
  EXPECT_NE(all.find(" 12 s:1,1/b:0\n"), std::string::npos) << all;
}

std::string CommittedString(const std::string& dir, const std::string& key, bool& found) {
  found = false;
  std::string value;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2((dir + "/" + engine::PreferenceStore::kFileName).c_str(), &db, SQLITE_OPEN_READONLY, nullptr) ==
      SQLITE_OK) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE key = ?1", -1, &stmt, nullptr) == SQLITE_OK) {
      sqlite3_bind_text(stmt, 1, key.c_str(), -1, SQLITE_STATIC);
      if (sqlite3_step(stmt) == SQLITE_ROW) {
        found = true;
        if (const unsigned char* text = sqlite3_column_text(stmt, 0)) value = reinterpret_cast<const char*>(text);
      }
    }
    sqlite3_finalize(stmt);
  }
  sqlite3_close(db);
  return value;
}

// A run many times faster than real time commits every game second, while it plays: a killed
// run keeps nearly all its progress.
TEST(SimulationSaveTest, ChangesReachTheFileWithinTwoGameSecondsOfPlay) {
  const std::string dir = ::testing::TempDir() + "/jp_sim_durable";
  std::filesystem::remove_all(dir);
  SimOptions options;
  options.dataDir = dir;
  options.progress = false;
  options.balanceTracePath = dir + "-trace.txt";
  Simulation sim(options);
  std::string error;
  ASSERT_TRUE(sim.Start(error)) << error;
  sim.RunUntilMinute(0.25);
  bool found = false;
  CommittedString(dir, Settings::GAME_DATA, found);
  EXPECT_TRUE(found) << "no game record committed after a quarter of a minute of play";

  sim.app().prefs().SetString("ProbeEntry", "written mid-run");
  sim.RunUntilMinute(0.25 + 2.0 / 60.0);
  EXPECT_EQ(CommittedString(dir, "ProbeEntry", found), "written mid-run");
  EXPECT_TRUE(found) << "a change waits for more than two game seconds";

  // The player's position goes with the autosave, not only at quit.
  CommittedString(dir, "PlayerPosX", found);
  EXPECT_TRUE(found) << "the player's position waits for the quit";

  EXPECT_FALSE(TracedBalances(options.balanceTracePath).empty());
  SimReport report = sim.Finish();
  EXPECT_EQ(report.unsavedChanges, 0u);
}

// A store that stops taking commits mid-run (a full disk; here a trigger another program added):
// the HUD says so while it lasts, and the run ends naming what was not saved.
TEST(SimulationSaveTest, SavesThatFailAreShownAndReportedAtTheEnd) {
  const std::string dir = ::testing::TempDir() + "/jp_sim_unsaved";
  std::filesystem::remove_all(dir);
  SimOptions options;
  options.dataDir = dir;
  options.progress = false;
  Simulation sim(options);
  std::string error;
  ASSERT_TRUE(sim.Start(error)) << error;
  sim.RunUntilMinute(0.1);
  engine::SceneObject* notice = sim.app().scene().FindByPath("HUD/SaveNotice");
  ASSERT_NE(notice, nullptr);
  EXPECT_FALSE(notice->activeSelf());
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((dir + "/" + engine::PreferenceStore::kFileName).c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, "CREATE TRIGGER refuse BEFORE UPDATE ON prefs BEGIN SELECT RAISE(ABORT, 'the disk is full'); END",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
  sim.RunUntilMinute(0.2);
  EXPECT_TRUE(notice->activeSelf()) << "no notice while nothing is saved";
  SimReport report = sim.Finish();
  EXPECT_GT(report.unsavedChanges, 0u);
  EXPECT_NE(report.saveError.find("the disk is full"), std::string::npos) << report.saveError;
  std::filesystem::remove_all(dir);
}

TEST(SimulationClockTest, StartSetsWhereTheGameClockBegins) {
  SimOptions options;
  options.progress = false;
  options.autopilot = false;
  engine::DateTime start;
  ASSERT_TRUE(engine::DateTime::TryParse("2027-01-15T23:59:30.0000000+00:00", &start));
  options.start = start;
  Simulation sim(options);
  std::string error;
  ASSERT_TRUE(sim.Start(error)) << error;
  // The first frame has run: the clock stands a frame past the start.
  const std::int64_t sinceStart = engine::Clock::Now().UtcTicks() - start.UtcTicks();
  EXPECT_GE(sinceStart, 0);
  EXPECT_LT(sinceStart, engine::TimeSpan::TicksPerSecond);
  sim.RunUntilMinute(1);
  const engine::DateTime now = engine::Clock::Now();
  EXPECT_EQ(now.Day(), 16);  // past midnight
  EXPECT_EQ(now.Hour(), 0);
  sim.Finish();
}

// A signal test needs a child process, which the browser build has none of.
#if GTEST_HAS_DEATH_TEST
// A run that would go on for days, until a SIGTERM comes 1.5 s in; exits with its exit code.
[[noreturn]] void PlayUntilTerminated(const std::string& dir) {
  engine::InstallQuitSignals();
  SimOptions options;
  options.dataDir = dir;
  options.minutes = 100000;
  options.progress = false;
  std::thread([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    kill(getpid(), SIGTERM);
  }).detach();
  std::ostringstream out, err;
  std::exit(RunSimCommand(options, out, err));
}

// SIGTERM (a logout, a shutdown) ends a run through the quit path: the quit-time writers run
// and the last commit is made, and the exit code says which signal it was.
TEST(SimulationSignalTest, TerminationRunsTheQuitPath) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::string dir = ::testing::TempDir() + "/jp_sim_sigterm";
  std::filesystem::remove_all(dir);
  EXPECT_EXIT(PlayUntilTerminated(dir), ::testing::ExitedWithCode(128 + SIGTERM), "");
  bool found = false;
  CommittedString(dir, "PlayerPosX", found);
  EXPECT_TRUE(found);
  CommittedString(dir, Settings::GAME_DATA, found);
  EXPECT_TRUE(found);
  std::filesystem::remove_all(dir);
}
#endif  // GTEST_HAS_DEATH_TEST

}  // namespace
}  // namespace park
