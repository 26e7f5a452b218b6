// A player's progress survives a restart of the default park: after quitting through the
// application's quit path, and after the process is simply gone, when only what the autosave
// committed is on disk.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine.hpp"
#include "game/characters/game_loader.hpp"
#include "game/core/game.hpp"
#include "game/meta/daily_quest.hpp"
#include "game/meta/daily_quests_manager.hpp"
#include "game/meta/location.hpp"
#include "game/meta/location_manager.hpp"
#include "game/meta/training.hpp"
#include "sim/simulation.hpp"

namespace park {
namespace {

namespace fs = std::filesystem;

// How far a restored player may stand from the saved spot: the spot is put back onto the
// walkable surface, which may move it by the surface's height error.
constexpr float kPositionTolerance = 0.05f;

struct ParkState {
  double money = 0;
  std::vector<int> stationLevels, employeeLevels;
  std::vector<double> stationCosts, employeeCosts;
  std::vector<int> openAreas;  // area IDs
  int trainingStep = -1;
  bool trainingCompleted = false;
  std::vector<int> questEntries, questProgress;
  std::vector<bool> questClaims, completedEntries;
  bool allQuestsBonusClaimed = false;
  int servedVisitors = 0;
  engine::Vec3 player;
};

// What the live park holds, read from its components rather than from the store.
ParkState Capture() {
  ParkState s;
  Game* game = Game::Instance();
  if (!game) {
    ADD_FAILURE() << "the park has no Game";
    return s;
  }
  const GameData& d = game->gameData;
  s.money = d.money.Value();
  for (const SlotData& slot : d.slotDatas) {
    s.stationLevels.push_back(slot.level);
    s.stationCosts.push_back(slot.cost.Value());
  }
  for (const BotData& bot : d.botDatas) {
    s.employeeLevels.push_back(bot.level);
    s.employeeCosts.push_back(bot.cost.Value());
  }
  if (LocationManager* areas = LocationManager::Instance())
    for (auto& ref : areas->_locations)
      if (Location* area = ref.Get(); area && !area->IsClosed()) s.openAreas.push_back(area->ID);
  if (Training* training = Training::Instance()) {
    s.trainingStep = training->questNumber;
    s.trainingCompleted = training->Completed;
  }
  if (DailyQuestsManager* board = DailyQuestsManager::Instance()) {
    for (auto& ref : board->quests)
      if (DailyQuest* q = ref.Get()) {
        s.questEntries.push_back(q->ID);
        s.questProgress.push_back(q->AlreadyActionCount());
        s.questClaims.push_back(q->_rewardGetted);
      }
    for (int i = 0; i < board->EntryCount(); ++i) s.completedEntries.push_back(board->IsCompleted(i));
    s.allQuestsBonusClaimed = board->_rewardGetted;
    s.servedVisitors = board->ServedVisitors();
  }
  if (engine::Transform* player = game->Player.Get()) s.player = player->position();
  return s;
}

// Visitors the loader made active at this start: it counts them as served (one per built
// machine), so a restored count is the saved one plus these.
int VisitorsAddedAtStart() {
  GameLoader* loader = GameLoader::Instance.Get();
  return loader ? static_cast<int>(loader->customers.size()) - GameLoader::kReserveCount : 0;
}

void ExpectPosition(const engine::Vec3& expected, const engine::Vec3& actual) {
  EXPECT_LT(engine::Magnitude(actual - expected), kPositionTolerance)
      << "player at (" << actual.x << ", " << actual.y << ", " << actual.z << "), expected (" << expected.x << ", "
      << expected.y << ", " << expected.z << ")";
}

void ExpectProgressRestored(const ParkState& saved, const ParkState& restored) {
  EXPECT_DOUBLE_EQ(restored.money, saved.money);
  EXPECT_EQ(restored.stationLevels, saved.stationLevels);
  EXPECT_EQ(restored.stationCosts, saved.stationCosts);
  EXPECT_EQ(restored.employeeLevels, saved.employeeLevels);
  EXPECT_EQ(restored.employeeCosts, saved.employeeCosts);
  EXPECT_EQ(restored.openAreas, saved.openAreas);
  EXPECT_EQ(restored.trainingStep, saved.trainingStep);
  EXPECT_EQ(restored.trainingCompleted, saved.trainingCompleted);
  // Slot 3 marks its entry completed as soon as a station reaches the level it waits for, before
  // the bonus is claimed; the next start moves it on to the following entry of its range, which
  // starts at 0.
  std::vector<int> entries = saved.questEntries;
  std::vector<int> progress = saved.questProgress;
  if (entries.size() == 3) {
    const int third = entries[2];
    if (third >= 0 && third + 1 < static_cast<int>(saved.completedEntries.size()) &&
        saved.completedEntries[static_cast<std::size_t>(third)]) {
      entries[2]++;
      progress[2] = 0;
    }
  }
  EXPECT_EQ(restored.questEntries, entries);
  EXPECT_EQ(restored.questClaims, saved.questClaims);
  EXPECT_EQ(restored.completedEntries, saved.completedEntries);
  EXPECT_EQ(restored.allQuestsBonusClaimed, saved.allQuestsBonusClaimed);
  EXPECT_EQ(restored.servedVisitors, saved.servedVisitors + VisitorsAddedAtStart());
  // Slot 2 follows the served count; slots 1 and 3 keep their stored progress.
  ASSERT_EQ(restored.questProgress.size(), progress.size());
  for (std::size_t i = 0; i < progress.size(); ++i) {
    if (i != 1) {
      EXPECT_EQ(restored.questProgress[i], progress[i]) << "quest slot " << i + 1;
    }
  }
}

// Something worth restoring: bought stations and staff, an open area, counted visits (none yet
// before the tutorial's last step, which a visitor's first finished game completes).
void ExpectPlayedPark(const ParkState& s, bool visitsCounted = true) {
  int stations = 0, employees = 0;
  for (int level : s.stationLevels) stations += level > 0;
  for (int level : s.employeeLevels) employees += level > 0;
  EXPECT_GE(stations, 2);
  EXPECT_GE(employees, 1);
  EXPECT_FALSE(s.openAreas.empty());
  if (visitsCounted) {
    EXPECT_GT(s.servedVisitors, 0);
  }
}

class SaveRestoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    base_ = fs::path(::testing::TempDir()) /
            (std::string("jp_save_restore_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(base_);
    fs::create_directories(base_);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(base_, ec);
  }

  std::string Dir(const char* name) const { return (base_ / name).string(); }

  static std::unique_ptr<Simulation> Open(const std::string& dataDir) {
    SimOptions options;
    options.dataDir = dataDir;
    options.progress = false;
    auto sim = std::make_unique<Simulation>(options);
    std::string error;
    EXPECT_TRUE(sim->Start(error)) << error;
    return sim;
  }

  // Plays single frames until every change has reached the file (bounded: the autosave commits
  // within a second of a change).
  static bool PlayUntilCommitted(Simulation& sim) {
    for (int frame = 0; frame < 10 * 60; ++frame) {
      if (!sim.app().prefs().HasUnsavedChanges()) return true;
      sim.RunUntilMinute(sim.GameMinutes() + 1.0 / 3600.0);
    }
    return !sim.app().prefs().HasUnsavedChanges();
  }

  // The files a killed process leaves: the store's database and its log, without the lock and
  // the shared-memory index (both belong to a live process).
  static void CopyDataFiles(const std::string& from, const std::string& to) {
    fs::create_directories(to);
    for (const auto& entry : fs::directory_iterator(from)) {
      const std::string name = entry.path().filename().string();
      if (!entry.is_regular_file() || name == engine::PreferenceStore::kLockFileName || name.ends_with("-shm")) continue;
      fs::copy_file(entry.path(), fs::path(to) / name, fs::copy_options::overwrite_existing);
    }
  }

 private:
  fs::path base_;
};

TEST_F(SaveRestoreTest, QuitMidTutorialRestoresTheParkAndPlayGoesOn) {
  const std::string dir = Dir("park");
  ParkState saved;
  engine::Vec3 start;
  {
    auto sim = Open(dir);
    start = Capture().player;
    // On to the tutorial's last step with its machine bought, a second at a time.
    auto machineBought = [] {
      Training* t = Training::Instance();
      Game* game = Game::Instance();
      if (!t || t->Completed || !game) return true;
      int stations = 0;
      for (const SlotData& slot : game->gameData.slotDatas) stations += slot.level > 0;
      return stations >= 2;
    };
    for (int second = 1; second <= 180 && !machineBought(); ++second) sim->RunUntilMinute(second / 60.0);
    saved = Capture();
    SimReport report = sim->Finish();  // the player quits: quit-time writers run
    EXPECT_EQ(report.errors, 0u);
  }
  ExpectPlayedPark(saved, false);
  ASSERT_FALSE(saved.trainingCompleted) << "the tutorial should still be under way here";
  ASSERT_GE(saved.trainingStep, 2);
  ASSERT_GT(engine::Magnitude(saved.player - start), 1.0f) << "the player should have walked away from the start";

  auto sim = Open(dir);
  const ParkState restored = Capture();
  ExpectProgressRestored(saved, restored);
  ExpectPosition(saved.player, restored.player);

  // The restored park is a working one: the tutorial goes on from its step and money comes in.
  sim->RunUntilMinute(1.5);
  SimReport report = sim->Finish();
  EXPECT_TRUE(report.tutorialCompleted);
  EXPECT_GT(report.earned, 0);
  EXPECT_EQ(report.errors, 0u) << (report.firstErrors.empty() ? "" : report.firstErrors.front());
}

TEST_F(SaveRestoreTest, WithoutAQuitTheAutosavedProgressRestores) {
  const std::string dir = Dir("park"), left = Dir("left_behind");
  ParkState saved;
  {
    auto sim = Open(dir);
    sim->RunUntilMinute(3);
    ASSERT_TRUE(PlayUntilCommitted(*sim));
    saved = Capture();
    CopyDataFiles(dir, left);
  }  // this run quits on its way out; the copy is what the process had written before
  ExpectPlayedPark(saved);
  // Past the tutorial, so its state compares exactly: mid-tutorial the stored step lags the live
  // one, as each step is stored before it advances.
  ASSERT_TRUE(saved.trainingCompleted);

  auto sim = Open(left);
  const ParkState restored = Capture();
  ExpectProgressRestored(saved, restored);
  // The position goes with the autosave, so a park never quit puts the player back too.
  ExpectPosition(saved.player, restored.player);
}

}  // namespace
}  // namespace park
