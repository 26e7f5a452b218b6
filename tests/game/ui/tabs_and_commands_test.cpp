/*
 * Checks two separate pieces of interface logic: a tab bar that shows one content view at a time,
 * and a process that records commands and undoes them. The tab tests switch the bar on and off or
 * open tabs, then read which views are active. The command tests drive the process with a
 * hand-operated command, so that they decide when execution finishes and whether an undo reports
 * back.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/engine.hpp"
#include "engine/ui/image.hpp"
#include "game/ui/command_process.hpp"
#include "game/ui/page_tab_view.hpp"
#include "game/ui/shop_tab.hpp"
#include "game/ui/tab_manager.hpp"

namespace {

// A tab bar of three tabs, each over its own content view, with the bar switched off until the
// test enables it.
struct TabTest : ::testing::Test {
  engine::App app;
  engine::Scene& scene = app.scene();
  park::TabManager* bar = nullptr;
  std::vector<park::ShopTab*> tabs;
  std::vector<engine::SceneObject*> views;
  const engine::Color active{1, 0.8f, 0.2f, 1};
  const engine::Color idle{0.3f, 0.3f, 0.3f, 1};

  TabTest() {
    scene.BeginBuild();
    engine::SceneObject* root = scene.CreateObject("Bar");
    bar = root->AddComponent<park::TabManager>();
    for (const char* id : {"Sound", "Help", "Park"}) {
      engine::SceneObject* view = scene.CreateObject(std::string(id) + "View");
      view->AddComponent<park::PageTabView>();
      engine::SceneObject* button = scene.CreateObject(id, &root->transform());
      auto* tab = button->AddComponent<park::ShopTab>();
      tab->id = id;
      tab->tabView = view->GetComponent<park::PageTabView>();
      tab->tabButton = button->AddComponent<engine::Image>();
      tab->activeColor = active;
      tab->disableColor = idle;
      bar->tabs.push_back(tab);
      tabs.push_back(tab);
      views.push_back(view);
    }
    // Switched off before the build ends, so the bar is first enabled by a test, with its tabs
    // already listed.
    root->SetActive(false);
    scene.EndBuild();
  }

  std::vector<bool> Shown() const {
    std::vector<bool> out;
    for (auto* v : views) out.push_back(v->activeSelf());
    return out;
  }
};

TEST_F(TabTest, EnablingHidesEveryViewAndOpensTheFirstTab) {
  bar->sceneObject()->SetActive(true);
  EXPECT_EQ(Shown(), (std::vector<bool>{true, false, false}));
  EXPECT_EQ(bar->currentTab.Get(), tabs[0]);
  // The fixture never sets this link and this tab has not been opened, so enabling the bar must
  // have made it; a tab needs it to reach its bar.
  EXPECT_EQ(tabs[1]->tabManager.Get(), bar);

  tabs[2]->OnClick();
  EXPECT_EQ(Shown(), (std::vector<bool>{false, false, true}));
  EXPECT_EQ(tabs[2]->tabButton->color.g, active.g);
  EXPECT_EQ(tabs[0]->tabButton->color.g, idle.g);
}

TEST_F(TabTest, AnUnknownIdClosesTheOpenTabAndShowsNothing) {
  bar->sceneObject()->SetActive(true);
  bar->OpenTab("Shop");
  EXPECT_EQ(Shown(), (std::vector<bool>{false, false, false}));
  EXPECT_FALSE(bar->currentTab);
  bar->OpenTab("help");  // ids match exactly
  EXPECT_FALSE(bar->currentTab);
}

TEST_F(TabTest, ReEnablingReopensTheTabThatWasOpen) {
  bar->sceneObject()->SetActive(true);
  bar->OpenTab("Help");
  bar->sceneObject()->SetActive(false);
  views[0]->SetActive(true);  // a view left shown meanwhile is hidden again
  bar->sceneObject()->SetActive(true);
  // The remembered tab wins over the first one: Help is shown again, not Sound.
  EXPECT_EQ(Shown(), (std::vector<bool>{false, true, false}));
  EXPECT_EQ(bar->currentTab.Get(), tabs[1]);
}

TEST_F(TabTest, AnEmptyBarDoesNothing) {
  bar->tabs.clear();
  views[0]->SetActive(true);
  bar->sceneObject()->SetActive(true);
  EXPECT_TRUE(views[0]->activeSelf());
  EXPECT_FALSE(bar->currentTab);
}

// A command that finishes when the test says so, and whose undo reports completion only when
// asked to.
class Step : public park::Command {
 public:
  explicit Step(std::vector<std::string>& log, bool undoCompletes = true)
      : Command(nullptr), log_(log), undoCompletes_(undoCompletes) {}
  void Execute(park::Complete complete) override {
    log_.push_back("run");
    SetStatus(Status::processing);
    done_ = std::move(complete);
  }
  // The status changes before the callback runs, so whoever is called back finds the command
  // already complete.
  void Finish() {
    SetStatus(Status::complete);
    if (done_) done_();
  }
  void Undo(park::Complete complete) override {
    log_.push_back("undo");
    if (undoCompletes_ && complete) {
      complete();
      complete();  // a repeated report must not take another command off the record
    }
  }

 private:
  std::vector<std::string>& log_;
  bool undoCompletes_;
  park::Complete done_;
};

struct CommandTest : ::testing::Test {
  park::CommandProcess& process = park::CommandProcess::Instance();
  std::vector<std::string> log;
  // The process is one shared instance, so its record is emptied on both sides of each test. The
  // destructor's body runs before the members are destroyed, so commands still on record are
  // dropped while the log they refer to exists.
  CommandTest() { process.Clear(); }
  ~CommandTest() override { process.Clear(); }
};

// The count takes in the command still processing, so it is 1 from the start. The refused command
// leaves no second "run" in the log, and the same object is accepted once the first has finished.
TEST_F(CommandTest, ACommandWhileAnotherIsProcessingIsNotRecorded) {
  auto first = std::make_shared<Step>(log);
  auto second = std::make_shared<Step>(log);
  process.ExecuteCommand(first);
  EXPECT_TRUE(process.hasCommandPrcessing());
  process.ExecuteCommand(second);
  EXPECT_EQ(process.CommandCount(), 1);
  EXPECT_EQ(log, (std::vector<std::string>{"run"}));

  // Nor is a processing command undone.
  process.UndoCommand();
  EXPECT_EQ(process.CommandCount(), 1);

  first->Finish();
  EXPECT_FALSE(process.hasCommandPrcessing());
  process.ExecuteCommand(second);
  EXPECT_EQ(process.CommandCount(), 2);
}

TEST_F(CommandTest, UndoRemovesACommandOnlyWhenItsUndoReportsCompletion) {
  auto kept = std::make_shared<Step>(log);
  auto silent = std::make_shared<Step>(log, false);
  process.ExecuteCommand(kept);
  kept->Finish();
  process.ExecuteCommand(silent);
  silent->Finish();

  process.UndoCommand();
  EXPECT_EQ(process.CommandCount(), 2);  // its undo never completed
  silent.reset();
  // Both commands are still on record here; without this the counts below would start from 2
  // instead of 0.
  process.Clear();

  auto a = std::make_shared<Step>(log);
  auto b = std::make_shared<Step>(log);
  process.ExecuteCommand(a);
  a->Finish();
  process.ExecuteCommand(b);
  b->Finish();
  process.UndoCommand();
  // Each undo here reports completion twice. If both reports counted, this first one would take
  // the record from 2 straight to 0.
  EXPECT_EQ(process.CommandCount(), 1);
  process.UndoCommand();
  EXPECT_EQ(process.CommandCount(), 0);
  process.UndoCommand();  // nothing left: nothing happens
  EXPECT_EQ(process.CommandCount(), 0);
}

}  // namespace
