// The tutorial: one marker at a time, steps reported in turn through the stations' link, and what
// a start after a quit or a kill resumes.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/ui/label.hpp"
#include "game/core/bot_type.hpp"
#include "game/core/game_resource.hpp"
#include "game/core/park_context.hpp"
#include "game/core/slot_data.hpp"
#include "game/meta/training.hpp"
#include "game/meta/training_data.hpp"
#include "tests/game/meta/meta_fixture.hpp"

namespace meta_test {
namespace {


// What the stations report to: the running park's context.
park::ParkContext& Park() { return park::ParkContext::Of(engine::App::Current().scene()); }
using park::Training;

struct TrainingTest : MetaTest {
  int steps = 5;
  int markers = 5;
  Training* training = nullptr;
  std::vector<engine::SceneObject*> points;
  engine::SceneObject* bubble = nullptr;

  void StartTutorial() {
    Start([this](engine::Scene& s) {
      points.clear();
      training = Add<Training>(s, "Training");
      auto data = std::make_shared<park::TrainingData>();
      for (int i = 0; i < steps; ++i) data->TrainingQuestDatas.push_back({"Step " + std::to_string(i)});
      training->TrainingData = data;
      for (int i = 0; i < markers; ++i) {
        points.push_back(s.CreateObject("Marker" + std::to_string(i)));
        points.back()->SetActive(false);
        training->_points.emplace_back(points.back());
      }
      bubble = s.CreateObject("Bubble");
      bubble->SetActive(false);
      training->_trainingPopup = bubble;
      training->_descriptionText = Add<engine::Label>(s, "Description", &bubble->transform());
    });
  }
  // What a reporting station does when it sees step `step`'s action.
  static void Report(int step) {
    if (Park().TrainingQuestNumber() == step) Park().TrainingComplete();
  }
  int Shown() const {
    int shown = -1, count = 0;
    for (std::size_t i = 0; i < points.size(); ++i)
      if (points[i]->activeSelf()) {
        shown = static_cast<int>(i);
        count++;
      }
    return count > 1 ? -2 : shown;
  }
};

TEST_F(TrainingTest, StepsCompleteOnlyInTurnAndTheLastEndsTheTutorial) {
  StartTutorial();
  EXPECT_EQ(Shown(), 0);
  EXPECT_TRUE(bubble->activeSelf());
  EXPECT_EQ(training->_descriptionText->text, "Step 0");
  EXPECT_FALSE(store().HasKey(Training::kQuestNumberKey));  // nothing saved before a step completes
  EXPECT_FALSE(Park().TrainingCompleted());

  for (int step = 0; step < steps; ++step) {
    SCOPED_TRACE(step);
    for (int other = -1; other <= steps; ++other)
      if (other != step) Report(other);
    EXPECT_EQ(training->questNumber, step);
    EXPECT_EQ(Shown(), step);
    Report(step);
  }
  EXPECT_TRUE(training->Completed);
  EXPECT_TRUE(Park().TrainingCompleted());
  EXPECT_EQ(Shown(), -1);
  EXPECT_FALSE(bubble->activeSelf());
  EXPECT_EQ(training->questNumber, steps - 1);
  EXPECT_EQ(store().GetInt(Training::kCompletedKey), 1);

  // The last step's report still arrives afterwards: the tutorial stays completed.
  Report(steps - 1);
  EXPECT_TRUE(training->Completed);
  Quit();
  StartTutorial();
  EXPECT_TRUE(training->Completed);
  EXPECT_EQ(Shown(), -1);
}

TEST_F(TrainingTest, AKilledRunResumesAtTheStepItCompleted) {
  StartTutorial();
  Report(0);
  Report(1);
  ASSERT_EQ(Shown(), 2);
  StartTutorial();  // killed: only the step saved before advancing survives
  EXPECT_EQ(training->questNumber, 1);
  EXPECT_EQ(Shown(), 1);
  EXPECT_EQ(training->_descriptionText->text, "Step 1");
  Report(1);
  Quit();
  StartTutorial();
  EXPECT_EQ(training->questNumber, 2);
  EXPECT_EQ(Shown(), 2);
}

// Killed right after a step's report, the step itself is what a start restores; when the saved
// park already shows that step's goal, the tutorial goes on instead of asking for it again.
TEST_F(TrainingTest, ARestoredStepWhoseGoalTheParkShowsMovesOn) {
  struct Row {
    const char* name;
    int stored;  // the step the store holds
    int stations, employees;  // bought in the saved park
    int step;  // where the tutorial stands after the start
  };
  const Row rows[] = {
      {"killed after the hire", 1, 1, 1, 2},
      {"killed after the first station", 0, 1, 0, 1},
      {"killed after both", 0, 1, 1, 2},
      {"no employee yet", 1, 1, 0, 1},
      {"nothing bought", 0, 0, 0, 0},
      {"a step whose goal leaves no trace", 3, 2, 2, 3},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    StartTutorial();
    store().DeleteAll();
    store().SetInt(Training::kQuestNumberKey, r.stored);
    catalogueSetup = [&r](park::GameResource& c) {
      for (int i = 0; i < 2; ++i) {
        c.gameDataBase.slotDatas.emplace_back(park::SlotData::Type::ChipFactory, i < r.stations ? 1 : 0, 50.0);
        c.gameDataBase.botDatas.emplace_back(park::BotType::Factory, i < r.employees ? 1 : 0, 100.0);
      }
    };
    StartTutorial();
    EXPECT_EQ(training->questNumber, r.step);
    EXPECT_EQ(Shown(), r.step);
    EXPECT_EQ(training->_descriptionText->text, "Step " + std::to_string(r.step));
  }
}

// Until the tutorial is complete, only the pad its current step points at takes money; a step
// that points at no pad lets none take any.
TEST_F(TrainingTest, OnlyThePadTheStepPointsAtTakesMoney) {
  engine::SceneObject *station = nullptr, *employee = nullptr, *machine = nullptr, *part = nullptr;
  Start([&](engine::Scene& s) {
    training = Add<Training>(s, "Training");
    auto data = std::make_shared<park::TrainingData>();
    for (int i = 0; i < 5; ++i) data->TrainingQuestDatas.push_back({"Step " + std::to_string(i)});
    training->TrainingData = data;
    for (int i = 0; i < 5; ++i) training->_points.emplace_back(s.CreateObject("Marker" + std::to_string(i)));
    station = s.CreateObject("StationPad");
    part = s.CreateObject("Upgrade", &station->transform());
    employee = s.CreateObject("EmployeePad");
    machine = s.CreateObject("MachinePad");
    training->_stepPads = {station, employee, nullptr, nullptr, machine};
  });
  const std::vector<engine::SceneObject*> pads = {station, employee, machine};
  auto takes = [&] {
    std::vector<bool> out;
    for (engine::SceneObject* pad : pads) out.push_back(Park().TrainingLetsPay(*pad));
    return out;
  };
  const std::vector<std::vector<bool>> expected = {
      {true, false, false}, {false, true, false}, {false, false, false}, {false, false, false}, {false, false, true}};
  for (int step = 0; step < 5; ++step) {
    SCOPED_TRACE(step);
    EXPECT_EQ(takes(), expected[static_cast<std::size_t>(step)]);
    EXPECT_EQ(Park().TrainingLetsPay(*part), step == 0) << "a part of the pad counts as the pad";
    training->TrainingComplete();
  }
  ASSERT_TRUE(training->Completed);
  EXPECT_EQ(takes(), (std::vector<bool>{true, true, true}));

  // A tutorial that names no pads leaves every pad taking money.
  store().DeleteAll();
  StartTutorial();
  EXPECT_TRUE(Park().TrainingLetsPay(*training->sceneObject()));
}

TEST_F(TrainingTest, ShortAssetsAndMarkerLists) {
  struct Row {
    const char* name;
    int steps, markers;
    int reports;  // steps reported in turn
    bool completed;
    int questNumber;
  };
  const Row rows[] = {
      {"one step", 1, 1, 1, true, 0},
      {"fewer markers than steps", 5, 2, 2, true, 2},
      {"no markers", 5, 0, 0, true, 0},
      {"more markers than steps", 2, 5, 2, true, 1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    steps = r.steps;
    markers = r.markers;
    StartTutorial();
    for (int i = 0; i < r.reports; ++i) Report(i);
    EXPECT_EQ(training->Completed, r.completed);
    EXPECT_EQ(training->questNumber, r.questNumber);
    EXPECT_EQ(Shown(), -1);
    store().DeleteAll();
  }
}

TEST_F(TrainingTest, ANegativeStoredStepStartsAtTheFirstStep) {
  StartTutorial();
  store().SetInt(Training::kQuestNumberKey, -3);
  engine::LogCapture log;
  StartTutorial();
  EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "TrainingQuestNumber"));
  EXPECT_EQ(training->questNumber, 0);
  EXPECT_EQ(Shown(), 0);
}

TEST_F(TrainingTest, CompleteTrainingEndsAtOnceAndLeavesTheMarkers) {
  StartTutorial();
  training->CompleteTraining();
  EXPECT_TRUE(training->Completed);
  EXPECT_EQ(Shown(), 0);
  EXPECT_EQ(store().GetInt(Training::kCompletedKey), 1);
}

TEST_F(TrainingTest, WithoutATutorialTheStationsCountItAsCompletedAndSayWhatIsMissingOnce) {
  Start();
  engine::LogCapture log;
  EXPECT_TRUE(Park().TrainingCompleted());
  EXPECT_EQ(Park().TrainingQuestNumber(), -1);
  Park().TrainingComplete();
  EXPECT_LE(log.Count(engine::LogLevel::Warning), 1u);
}

}  // namespace
}  // namespace meta_test
