// A new player in the default park, at the window shapes players use: every tutorial step's goal
// is on screen and clear of the HUD, or an arrow at the edge points to it; popups keep their
// close control inside the window; the back action closes the newest popup, whichever kind.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/engine.hpp"
#include "engine/input/scripted_input_source.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/fit_in_parent.hpp"
#include "engine/ui/rect_layout.hpp"
#include "engine/ui/ui_system.hpp"
#include "game/core/game.hpp"
#include "game/economy/slot_view.hpp"
#include "game/meta/daily_quests_manager.hpp"
#include "game/meta/daily_rewards_manager.hpp"
#include "game/meta/guide.hpp"
#include "game/meta/park_manager.hpp"
#include "game/meta/training.hpp"
#include "game/ui/scene_popup.hpp"
#include "game/ui/setting_ui.hpp"
#include "game/ui/stack_ui.hpp"
#include "sim/simulation.hpp"

namespace park {
namespace {

struct WindowSize {
  const char* name;
  int w, h;
};
constexpr WindowSize kSizes[] = {{"portrait 540x960", 540, 960}, {"landscape 1280x720", 1280, 720}, {"small 400x300", 400, 300}};

bool Within(const engine::Rect& inner, float w, float h) {
  return inner.x >= -0.5f && inner.y >= -0.5f && inner.xMax() <= w + 0.5f && inner.yMax() <= h + 0.5f;
}

// Points on the border count as inside, with no slack, so a goal exactly on a panel's edge is
// taken as covered.
bool InsideRect(const engine::Vec2& p, const engine::Rect& r) { return p.x >= r.x && p.x <= r.xMax() && p.y >= r.y && p.y <= r.yMax(); }

// Gives each test its own simulation of the default park, one second into play, and the helpers
// that lay the screen out at a chosen window size and look for close buttons.
class Guidance : public ::testing::Test {
 protected:
  // The seed is fixed so that a failure can be played again. A failed ASSERT here keeps the test
  // body from running without a started park.
  void SetUp() override {
    SimOptions options;
    options.seed = 7;
    options.progress = false;
    sim = std::make_unique<Simulation>(options);
    std::string error;
    ASSERT_TRUE(sim->Start(error)) << error;
    sim->RunUntilMinute(1.0 / 60.0);
  }
  // The screen size is static and outlives the simulation, so the size set by LayOut must not
  // reach the next test.
  void TearDown() override { engine::Screen::Reset(); }

  engine::Scene& scene() { return sim->app().scene(); }

  // Lays the screen out at a size as a frame would: popups fit first, then everything is placed.
  void LayOut(int w, int h) {
    // The size comes first because the rest depends on it. Layout runs again after the popups are
    // fitted and after the guide refreshes, since both can change what has to be placed; the rects
    // read afterwards then belong to this size.
    engine::Screen::SetSize(w, h);
    engine::UiSystem::UpdateLayout(scene());
    for (engine::FitInParent* fit : scene().FindObjectsOfType<engine::FitInParent>()) fit->Fit();
    engine::UiSystem::UpdateLayout(scene());
    if (Guide* guide = scene().FindObjectOfType<Guide>()) guide->Refresh();
    engine::UiSystem::UpdateLayout(scene());
  }

  // Every open popup's buttons that close it lie inside the window.
  void ExpectCloseControlsInside(const WindowSize& size) {
    for (engine::Button* b : scene().FindObjectsOfType<engine::Button>()) {
      const std::string& n = b->sceneObject()->name;
      // A close control is known only by its object's name. A popup whose closing button is called
      // something else passes unchecked until its name is added here.
      if (n != "Close" && n != "Ok" && n != "Later" && n != "ButtonNo") continue;
      const engine::RectLayout* r = b->GetComponent<engine::RectLayout>();
      // This leaves the helper only; the calling test goes on with its next size.
      ASSERT_NE(r, nullptr);
      EXPECT_TRUE(Within(r->ScreenRect(), static_cast<float>(size.w), static_cast<float>(size.h)))
          << size.name << ": " << b->sceneObject()->Path() << " lies outside the window";
    }
  }

  std::unique_ptr<Simulation> sim;
};

// Plays the tutorial in small steps and, at each look, lays the same moment out in the three
// window shapes. Either the goal's point is visible and free of panels, or the arrow is shown and
// free of them.
TEST_F(Guidance, EveryTutorialStepShowsItsGoalOrAnEdgeArrowClearOfTheHud) {
  Training* training = Training::Instance();
  ASSERT_NE(training, nullptr);
  Guide* guide = scene().FindObjectOfType<Guide>();
  ASSERT_NE(guide, nullptr);
  std::set<int> stepsChecked;
  int arrows = 0;
  // Looked at four times a second of play (some steps take the autopilot a second or two), at
  // each window shape, until the tutorial is done.
  for (double minute = 1.0 / 60.0; minute <= 3.0 && !training->Completed; minute += 0.25 / 60.0) {
    // The argument is a point in time, not a length: 0.25 / 60 of a minute moves play on by a
    // quarter of a second.
    sim->RunUntilMinute(minute);
    // The tutorial can end inside this slice, and the guide may then have no goal, which the
    // assertion below would report as a fault.
    if (training->Completed) break;
    const int step = training->questNumber;
    for (const WindowSize& size : kSizes) {
      SCOPED_TRACE(std::string(size.name) + ", step " + std::to_string(step) + ", minute " + std::to_string(minute));
      LayOut(size.w, size.h);
      ASSERT_NE(guide->Goal(), nullptr) << "a tutorial step without anything to reach";
      // Read after LayOut, because the panels' rects change with the window.
      const auto panels = engine::UiSystem::PanelRects(scene());
      const float w = static_cast<float>(size.w), h = static_cast<float>(size.h);
      if (guide->GoalVisible()) {
        EXPECT_FALSE(guide->ArrowShown());
        // The goal is judged by a single point, the arrow below by its whole rect.
        const engine::Vec2 p = guide->GoalScreenPoint();
        EXPECT_TRUE(InsideRect(p, engine::Rect(0, 0, w, h)));
        for (const engine::Rect& panel : panels) EXPECT_FALSE(InsideRect(p, panel)) << "the goal is under a HUD panel";
      } else {
        ASSERT_TRUE(guide->ArrowShown()) << "the goal is off screen or under the HUD and no arrow points to it";
        // Counted over the steps and sizes, so a run that never comes this way fails at the end
        // instead of passing unnoticed.
        arrows++;
        const engine::Rect arrow = guide->ArrowScreenRect();
        EXPECT_TRUE(Within(arrow, w, h));
        for (const engine::Rect& panel : panels) EXPECT_FALSE(panel.Overlaps(arrow)) << "the edge arrow is under a HUD panel";
      }
      ExpectCloseControlsInside(size);
      stepsChecked.insert(step);
    }
    // Play goes on at the default size, not at the 400x300 that was laid out last.
    LayOut(engine::Screen::kDefaultWidth, engine::Screen::kDefaultHeight);
  }
  EXPECT_TRUE(training->Completed) << "the autopilot did not finish the tutorial in three minutes";
  // A step that began and ended between two looks would be absent from the set, so this also shows
  // that none of the five was skipped.
  EXPECT_EQ(stepsChecked, (std::set<int>{0, 1, 2, 3, 4}));
  EXPECT_GT(arrows, 0) << "no step ever needed the edge arrow: the check above proves little";
}

TEST_F(Guidance, AfterTheTutorialTheHintMarksTheCheapestPurchaseTheBalanceCovers) {
  // Ends the tutorial at once, so that the guide turns from tutorial goals to purchases.
  Training::Instance()->CompleteTraining();
  Guide* guide = scene().FindObjectOfType<Guide>();
  ASSERT_NE(guide, nullptr);
  engine::SceneObject* hint = guide->hint.Get();
  ASSERT_NE(hint, nullptr);
  Game* game = Game::Instance();
  ASSERT_NE(game, nullptr);

  // No frame runs between setting the balance and checking. Refresh is therefore called by hand,
  // and the autopilot gets no chance to spend the money.
  game->gameData.money = SecuredDouble(0.0);
  guide->Refresh();
  EXPECT_EQ(guide->Goal(), nullptr);
  EXPECT_FALSE(hint->activeSelf());

  // 120 covers the 50 pads and the 100 employee: the hint takes a 50 one.
  game->gameData.money = SecuredDouble(120.0);
  guide->Refresh();
  engine::SceneObject* goal = guide->Goal();
  ASSERT_NE(goal, nullptr);
  // The goal is a child of the pad, so the SlotView is looked up on its parent; a goal without a
  // parent gives null and fails below.
  SlotView* pad = goal->transform().parent() ? goal->transform().parent()->sceneObject()->GetComponent<SlotView>() : nullptr;
  ASSERT_NE(pad, nullptr) << goal->Path();
  EXPECT_EQ(pad->Cost().Value(), 50);
  EXPECT_TRUE(hint->activeSelf());
  // Only the ground position is compared: the hint may stand at another height.
  EXPECT_NEAR(hint->transform().position().x, goal->transform().position().x, 1e-4);
  EXPECT_NEAR(hint->transform().position().z, goal->transform().position().z, 1e-4);
}

TEST_F(Guidance, EveryPopupKeepsItsCloseControlInsideTheWindow) {
  StackUI* stack = StackUI::Instance();
  ASSERT_NE(stack, nullptr);
  stack->OpenSettings();
  ASSERT_NE(DailyQuestsManager::Instance(), nullptr);
  DailyQuestsManager::Instance()->OpenPopup();
  DailyRewardsManager::Instance()->OpenPopup();
  ParkManager::Instance()->OpenPopup();
  sim->app().Frame();
  for (const WindowSize& size : kSizes) {
    SCOPED_TRACE(size.name);
    LayOut(size.w, size.h);
    ExpectCloseControlsInside(size);
  }
}

// The settings frame lives on the StackUI, while the quest board and the calendar are scene
// objects of their own. Back has to follow the order of opening across both kinds.
TEST_F(Guidance, BackClosesTheNewestPopupOfEitherKindThenOpensTheSettings) {
  StackUI* stack = StackUI::Instance();
  ASSERT_NE(stack, nullptr);
  engine::SceneObject* quests = DailyQuestsManager::Instance()->_popup.Get();
  engine::SceneObject* calendar = scene().FindByPath("MetaHUD/DailyRewardsPopup");
  ASSERT_NE(quests, nullptr);
  ASSERT_NE(calendar, nullptr);
  // Looks at the stack's current entry only. On an empty stack the cast of null gives null, which
  // reads as not open.
  auto settingsOpen = [&] { return dynamic_cast<SettingUI*>(stack->Current()) != nullptr; };
  // Gives the press two frames to take effect before anything is checked.
  auto back = [&] {
    sim->app().input().UseScripted().Back();
    sim->app().Frame();
    sim->app().Frame();
  };

  // The order matters: calendar, settings, quests. The settings frame sits between the two others,
  // so closing one kind before the other would show up.
  DailyRewardsManager::Instance()->OpenPopup();
  stack->OpenSettings();
  DailyQuestsManager::Instance()->OpenPopup();
  sim->app().Frame();
  ASSERT_TRUE(quests->activeSelf());
  ASSERT_TRUE(settingsOpen());

  back();  // the quest board opened last
  EXPECT_FALSE(quests->activeSelf());
  EXPECT_TRUE(settingsOpen());
  EXPECT_TRUE(calendar->activeSelf());
  back();  // then the settings frame
  EXPECT_FALSE(settingsOpen());
  EXPECT_TRUE(calendar->activeSelf());
  back();  // then the calendar, through its own close button
  EXPECT_FALSE(calendar->activeSelf());
  EXPECT_EQ(stack->Current(), nullptr);
  back();  // nothing open: the settings
  EXPECT_TRUE(settingsOpen());
}

}  // namespace
}  // namespace park
