// The tutorial: one marker at a time, steps reported in turn through the stations' link, and what
// a start after a quit or a kill resumes.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/ui/label.hpp"
#include "game/economy/park_links.hpp"
#include "game/meta/training.hpp"
#include "game/meta/training_data.hpp"
#include "tests/game/meta/meta_fixture.hpp"

namespace meta_test {
namespace {

using park::ParkLinks;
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
    if (ParkLinks::TrainingQuestNumber() == step) ParkLinks::TrainingComplete();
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
  EXPECT_FALSE(ParkLinks::TrainingCompleted());

  for (int step = 0; step < steps; ++step) {
    SCOPED_TRACE(step);
    for (int other = -1; other <= steps; ++other)
      if (other != step) Report(other);
    EXPECT_EQ(training->questNumber, step);
    EXPECT_EQ(Shown(), step);
    Report(step);
  }
  EXPECT_TRUE(training->Completed);
  EXPECT_TRUE(ParkLinks::TrainingCompleted());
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
  EXPECT_TRUE(ParkLinks::TrainingCompleted());
  EXPECT_EQ(ParkLinks::TrainingQuestNumber(), -1);
  ParkLinks::TrainingComplete();
  EXPECT_LE(log.Count(engine::LogLevel::Warning), 1u);
}

}  // namespace
}  // namespace meta_test
