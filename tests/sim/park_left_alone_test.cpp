// The park keeps working without the player: a saved park with employees of both kinds left
// alone, and long autopilot runs in which nobody stands frozen on the way somewhere.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "engine/engine.hpp"
#include "game/core/game.hpp"
#include "game/core/game_manager.hpp"
#include "game/core/game_resource.hpp"
#include "game/core/settings.hpp"
#include "game/economy/slot_view.hpp"
#include "game/production/chip_machine.hpp"
#include "sim/liveness.hpp"
#include "sim/simulation.hpp"
#include "tests/game/characters/staffed_park.hpp"

namespace park {
namespace {

// Longest a character may stand still on its way somewhere.
constexpr double kStillLimitSeconds = 60;

struct ParkLeftAlone : ::testing::Test {
  engine::App app;
  ParkLeftAlone() {
    GameManager::SetState(GameState::None);
    GameResource::SetInstance(nullptr);
  }
  ~ParkLeftAlone() override {
    GameResource::SetInstance(nullptr);
    GameManager::SetState(GameState::None);
  }
};

// Two chip machines and a card machine, their two factories, a machine employee for each kind
// of goods and the factory employees: two game hours with nobody at the controls.
TEST_F(ParkLeftAlone, ASavedParkWithBothKindsOfMachinesAndEmployeesServesAtEveryMachineForTwoHours) {
  auto catalogue = GameResource::Instance();
  ASSERT_TRUE(catalogue);
  GameData saved = catalogue->gameDataBase;
  ASSERT_GE(saved.slotDatas.size(), 8u);
  ASSERT_EQ(saved.botDatas.size(), 4u);
  std::vector<int> bought;
  for (std::size_t i = 0; i < saved.slotDatas.size() && bought.size() < 5; ++i) {
    const SlotData::Type t = saved.slotDatas[i].type;
    const int already = static_cast<int>(std::count_if(bought.begin(), bought.end(), [&](int b) {
      return saved.slotDatas[static_cast<std::size_t>(b)].type == t;
    }));
    // The first chip factory, card factory and card machine, and the first two chip machines.
    if (already < (t == SlotData::Type::ChipMachine ? 2 : 1)) bought.push_back(static_cast<int>(i));
  }
  ASSERT_EQ(bought.size(), 5u);
  for (int i : bought) saved.slotDatas[static_cast<std::size_t>(i)].level = 1;
  for (BotData& bot : saved.botDatas) bot.level = 1;
  Settings::SetGameData(saved);
  for (int area = 1; area <= 5; ++area) app.prefs().SetInt("LocationOpen" + std::to_string(area), 1);
  app.prefs().SetInt("TrainingCompleted", 1);
  std::string error;
  ASSERT_TRUE(app.LoadScene("scenes/park.scene.json", &error)) << error;
  app.RunFrames(2);

  Game* game = Game::Instance();
  ASSERT_TRUE(game);
  struct Watched {
    ChipMachine* machine;
    SlotData::Type kind;
    bool busy = false;
  };
  std::vector<Watched> machines;
  for (std::size_t i = 0; i < game->slotViews.size(); ++i) {
    SlotView* pad = game->slotViews[i].Get();
    auto* machine = pad ? dynamic_cast<ChipMachine*>(pad->SlotBaseOf()) : nullptr;
    if (machine) machines.push_back({machine, game->gameData.slotDatas[i].type});
  }
  ASSERT_EQ(machines.size(), 3u);

  // Games that ended per machine kind, per half hour.
  constexpr int kFramesPerHalfHour = 30 * 60 * 60;
  std::map<SlotData::Type, std::vector<int>> games;
  LivenessWatch liveness;
  for (int frame = 0; frame < 4 * kFramesPerHalfHour; ++frame) {
    app.Frame();
    for (Watched& w : machines) {
      const bool playing = w.machine->HasCharacter();
      if (w.busy && !playing) {
        std::vector<int>& perHalfHour = games[w.kind];
        perHalfHour.resize(4, 0);
        perHalfHour[static_cast<std::size_t>(frame / kFramesPerHalfHour)]++;
      }
      w.busy = playing;
    }
    if (frame % 6 == 0) liveness.Sample(app.scene(), app.time().time);
  }
  for (SlotData::Type kind : {SlotData::Type::ChipMachine, SlotData::Type::CardMachine}) {
    SCOPED_TRACE(static_cast<int>(kind));
    std::vector<int>& perHalfHour = games[kind];
    perHalfHour.resize(4, 0);
    for (int half = 0; half < 4; ++half) EXPECT_GE(perHalfHour[static_cast<std::size_t>(half)], 10) << "half hour " << half;
  }
  const LivenessFigures& f = liveness.Figures();
  EXPECT_LE(f.employees.seconds, kStillLimitSeconds) << f.ToJson().dump();
  EXPECT_LE(f.visitors.seconds, kStillLimitSeconds) << f.ToJson().dump();
}

// Ten game hours of autopilot play: every employee and visitor keeps on its way. One seed here;
// the soak plays more.
TEST(ParkLeftAloneRun, TenHoursOfAutopilotPlayLeaveNobodyStillOnTheWay) {
  SimOptions options;
  options.seed = 1;
  options.progress = false;
  Simulation sim(options);
  std::string error;
  ASSERT_TRUE(sim.Start(error)) << error;
  sim.RunUntilMinute(600);
  const SimReport report = sim.Finish();
  const engine::Json liveness = report.liveness.ToJson();
  EXPECT_LE(report.liveness.employees.seconds, kStillLimitSeconds) << liveness.dump();
  EXPECT_LE(report.liveness.visitors.seconds, kStillLimitSeconds) << liveness.dump();
  EXPECT_EQ(report.errors, 0u) << (report.firstErrors.empty() ? "" : report.firstErrors.front());
}

// The watch counts a character held on its way, and not one that waits where it arrived.
struct LivenessWatchTest : park_test::StaffedPark {
  LivenessWatchTest() { withLoader = false; }
};

TEST_F(LivenessWatchTest, CountsAnEmployeeHeldOnItsWayAndNotOneWaitingWhereItArrived) {
  AddFactory(engine::Vec3(-10, 0, -6));
  park::ChipMachine* machine = AddMachine(engine::Vec3(6, 0, 0)).machine;
  park::BotSlotView* pad = AddBotPad(BotType::Machine, 1, engine::Vec3(0, 0, 8), 1);
  Build();
  app.RunFrames(2);
  auto* bot = EmployeeOf<BotMachineMover>(pad);
  ASSERT_NE(bot, nullptr);
  LivenessWatch watch;
  auto run = [&](int frames) {
    for (int i = 0; i < frames; ++i) {
      app.Frame();
      if (i % 6 == 0) watch.Sample(scene, app.time().time);
    }
  };
  run(5 * 60);  // nothing needed anywhere: it stands where it arrived
  EXPECT_EQ(watch.Figures().employees.seconds, 0);

  bot->agent->speed = 0;  // held where it stands
  engine::SceneObject* visitor = scene.CreateObject("Visitor");
  visitor->SetActive(false);
  machine->AddCharacter(visitor->AddComponent<Character>());
  run(8 * 60);
  const StillSpell& spell = watch.Figures().employees;
  EXPECT_GE(spell.seconds, 5);
  EXPECT_EQ(spell.who, "BotMachine(Clone) #0");
  EXPECT_EQ(watch.Figures().visitors.seconds, 0);
}

}  // namespace
}  // namespace park
