// The balance trace and the durable save of a running simulation: what the crash check reads.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/app/app.hpp"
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
  EXPECT_EQ(line, "# monotonic_seconds balance");
  std::vector<double> balances;
  double previousTime = 0;
  while (std::getline(f, line)) {
    std::istringstream in(line);
    double t = 0, b = 0;
    std::string rest;
    EXPECT_TRUE(in >> t >> b) << line;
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

  EXPECT_FALSE(TracedBalances(options.balanceTracePath).empty());
  sim.Finish();
}

}  // namespace
}  // namespace park
