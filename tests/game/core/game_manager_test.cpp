/*
 * Follows the managers of a scene from building to reload. GameManager initialises the managers in
 * its list, passes each request on to them, sets the shared game state and announces the matching
 * event key, while Game hands its records to the pads. Building and waking bring Init, and the
 * first app.Frame() brings the game start. The test components write into one shared journal, so a
 * single list shows the order of calls and events together.
 */
#include <filesystem>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/log_repeats.hpp"
#include "game/core/event_dispatcher.hpp"
#include "game/core/game_controller.hpp"
#include "game/core/pref_store.hpp"
#include "game/core/settings.hpp"
#include "park_fixture.hpp"

using namespace park;
using park_test::BuildPark;
using park_test::CoreTest;
using park_test::MakeCatalogue;

namespace {

// The function's static vector lasts as long as the process, so entries would carry over from one
// test to the next if the fixture did not clear it.
std::vector<std::string>& Journal() {
  static std::vector<std::string> j;
  return j;
}

class JournalManager : public Manager {
  JP_COMPONENT(JournalManager)
 public:
  std::string label = "m";
  void Init() override { Journal().push_back(label + ".Init"); }
  // Adds the state as a number at the moment of the call, which shows whether managers hear the
  // start before or after the state changes.
  void StartGame() override { Journal().push_back(label + ".StartGame:" + std::to_string(static_cast<int>(GameManager::gameState))); }
  void RePlay() override { Journal().push_back(label + ".RePlay"); }
  void Next() override { Journal().push_back(label + ".Next"); }
  void Win() override { Journal().push_back(label + ".Win"); }
  void Lose() override { Journal().push_back(label + ".Lose"); }
};

// Hears every lifecycle key.
class KeyListener : public engine::Component {
  JP_COMPONENT(KeyListener)
 public:
  // Every key leaves the same word, so the journal tells when and how often something was
  // announced, not which key it was.
  void Heard(const std::any&) { Journal().push_back("event"); }
  void OnEnabled() override {
    for (int k = 4; k <= 9; ++k) EventDispatcher::Instance().AddListener(k, this, &KeyListener::Heard);
  }
  void OnDisabled() override {
    // Must cover the same keys as OnEnabled, 4 to 9 inclusive, or a registration would be left
    // behind.
    for (int k = 4; k <= 9; ++k) EventDispatcher::Instance().RemoveListener(k, this, &KeyListener::Heard);
  }
};

// Asks for the game while waking, before the frame has woken.
class EarlyAsker : public engine::Component {
  JP_COMPONENT(EarlyAsker)
 public:
  // Stays -1 when no game was found, which keeps that case apart from a game with an empty record.
  int slotsSeen = -1;
  void OnWake() override {
    if (Game* g = Game::Instance()) slotsSeen = g->gameData.SlotCount();
  }
};

struct LifecycleTest : CoreTest {
  LifecycleTest() {
    Journal().clear();
    GameResource::SetInstance(MakeCatalogue(3, 2));
  }
};

TEST_F(LifecycleTest, BootInitsEveryManagerOnceInListOrderThenAnnounces) {
  scene.CreateObject("Ears")->AddComponent<KeyListener>();
  // Components wait to wake until EndBuild, which leaves time to set the labels and fill the
  // manager list that Init walks through.
  scene.BeginBuild();
  auto* root = scene.CreateObject("Managers");
  auto* frame = root->AddComponent<GameManager>();
  auto* a = scene.CreateObject("A", &root->transform())->AddComponent<JournalManager>();
  auto* game = scene.CreateObject("Game", &root->transform())->AddComponent<Game>();
  auto* b = scene.CreateObject("B", &root->transform())->AddComponent<JournalManager>();
  a->label = "a";
  b->label = "b";
  // Game sits in the middle and writes nothing to the journal, so a three-entry list gives two
  // Init entries, followed by the single event.
  frame->managers = {a, game, b};
  scene.EndBuild();
  EXPECT_EQ(Journal(), (std::vector<std::string>{"a.Init", "b.Init", "event"}));
  EXPECT_EQ(game->gameData.SlotCount(), 3);
  EXPECT_TRUE(GameManager::IsState(GameState::None));
  EXPECT_EQ(GameManager::Instance(), frame);
  EXPECT_EQ(Journal().size(), 3u);  // the held frame does not init again

  Journal().clear();
  app.Frame();  // Game starts: the game start reaches every manager, then the state changes
  EXPECT_EQ(Journal(), (std::vector<std::string>{"a.StartGame:0", "b.StartGame:0", "event"}));
  EXPECT_TRUE(GameManager::IsState(GameState::Playing));
}

TEST_F(LifecycleTest, RequestsSetTheStateAndAnnounceTheirKey) {
  auto park = BuildPark(scene);
  struct Step {
    void (GameManager::*request)();
    GameState state;
    EventKey key;
  };
  const Step steps[] = {{&GameManager::Win, GameState::Win, EventKey::MANAGER_WIN},
                        {&GameManager::RePlay, GameState::Playing, EventKey::MANAGER_REPLAY},
                        {&GameManager::Lose, GameState::Lose, EventKey::MANAGER_LOSE},
                        {&GameManager::Next, GameState::Playing, EventKey::MANAGER_NEXT},
                        {&GameManager::StartGame, GameState::Playing, EventKey::MANAGER_STARTGAME}};
  for (const Step& s : steps) {
    int heard = 0;
    struct Ear {
      int* count;
      void Hear() { ++*count; }
    } ear{&heard};
    EventDispatcher::Instance().AddListener(s.key, &ear, &Ear::Hear);
    // Clears what the previous request left. Otherwise a request that should end in Playing could
    // pass without setting anything.
    GameManager::SetState(GameState::None);
    (park.frame->*s.request)();
    // The ear lives only for this pass, so it has to be removed before the pass ends or the
    // dispatcher would keep a pointer to a dead object.
    EventDispatcher::Instance().RemoveListener(s.key, &ear, &Ear::Hear);
    EXPECT_TRUE(GameManager::IsState(s.state)) << static_cast<int>(s.key);
    EXPECT_EQ(heard, 1) << static_cast<int>(s.key);
  }
  park.frame->Init();
  EXPECT_TRUE(GameManager::IsState(GameState::Playing));  // Init leaves the state alone
}

TEST_F(LifecycleTest, ComponentAskingBeforeTheFrameWokeTriggersTheSingleInit) {
  // A lower order wakes earlier, so the asker runs before the frame. Its question then makes the
  // frame initialise its managers, and the frame's own waking must not do so again.
  engine::TypeRegistry::SetExecutionOrder("EarlyAsker", -200);
  scene.BeginBuild();
  auto* asker = scene.CreateObject("Asker")->AddComponent<EarlyAsker>();
  auto* root = scene.CreateObject("Managers");
  auto* frame = root->AddComponent<GameManager>();
  auto* counter = scene.CreateObject("Counter", &root->transform())->AddComponent<JournalManager>();
  auto* game = scene.CreateObject("Game", &root->transform())->AddComponent<Game>();
  frame->managers = {counter, game};
  scene.EndBuild();
  // The order is held by type name outside the scene and would affect later tests if it were not
  // put back.
  engine::TypeRegistry::SetExecutionOrder("EarlyAsker", 0);
  // The three stations of the catalogue are already there, so Game had loaded its record when the
  // early question was answered.
  EXPECT_EQ(asker->slotsSeen, 3);
  EXPECT_EQ(Journal(), (std::vector<std::string>{"m.Init"}));
}

TEST_F(LifecycleTest, SecondFrameDoesNotInitAgainButSetsTheFrameRate) {
  auto park = BuildPark(scene);
  auto* counter = scene.CreateObject("Counter")->AddComponent<JournalManager>();
  // Joins the list after the first Init has run, so a repeated Init of this list would appear in
  // the journal.
  park.frame->managers.emplace_back(counter);
  // Moves the rate away from 60, so finding 60 afterwards shows that the second frame set it.
  engine::Time::SetTargetFrameRate(30);
  auto* second = scene.CreateObject("Second")->AddComponent<GameManager>();
  second->managers = {counter};
  EXPECT_EQ(engine::Time::targetFrameRate(), 60);
  EXPECT_TRUE(Journal().empty());
  EXPECT_EQ(GameManager::Instance(), park.frame);
}

TEST_F(LifecycleTest, MissingManagersAreReportedAndSkipped) {
  auto park = BuildPark(scene);
  auto* gone = scene.CreateObject("Gone")->AddComponent<JournalManager>();
  auto* kept = scene.CreateObject("Kept")->AddComponent<JournalManager>();
  kept->label = "kept";
  // Covers both ways to be missing, a destroyed manager and a null entry, with a live one behind
  // them to show that the walk goes on.
  park.frame->managers = {gone, nullptr, kept};
  scene.Destroy(gone->sceneObject());
  engine::LogCapture log;
  park.frame->Win();
  // The same text twice: written once, and counted when the log reports its repeats.
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 1u);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Manager not found"));
  // Writes out the repeats held back so far: two reports, one already written, so one more.
  engine::ReportLogRepeats();
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "(1 more time) Manager not found"));
  EXPECT_EQ(Journal(), (std::vector<std::string>{"kept.Win"}));
}

TEST_F(LifecycleTest, ManagerListLookupsAndChanges) {
  auto park = BuildPark(scene);
  EXPECT_EQ(park.frame->GetManager<Manager>(), park.game);  // the first one of the class or derived
  EXPECT_EQ(park.frame->GetManager<UIManager>(), park.ui);
  EXPECT_EQ(park.frame->GetManager<JournalManager>(), nullptr);
  EXPECT_EQ(Game::Instance(), park.game);
  EXPECT_EQ(UIManager::Instance(), park.ui);
  EXPECT_EQ(PlayerManager::Instance(), park.player);
  auto* extra = scene.CreateObject("Extra")->AddComponent<JournalManager>();
  park.frame->AddThread(extra);
  // The list accepts the same manager twice, and each entry needs its own removal.
  park.frame->AddThread(extra);
  EXPECT_EQ(park.frame->GetManager<JournalManager>(), extra);
  park.frame->RemoveThread(extra);  // the first occurrence only
  // The park's own four managers plus two entries, less the one removed.
  EXPECT_EQ(park.frame->Managers().size(), 5u);
  park.frame->RemoveThread(extra);
  EXPECT_EQ(park.frame->GetManager<JournalManager>(), nullptr);
}

TEST_F(LifecycleTest, StartGameMatchesPadsToRecords) {
  // Three station records, five pads: the last two are switched off. Two employee records, one
  // pad: the second record stays untouched.
  auto park = BuildPark(scene, 5, 1);
  // Has to exist before the first frame, since the game looks for the "Player" tag when it starts.
  auto* player = scene.CreateObject("Hero");
  player->tag = "Player";
  app.Frame();
  GameData& data = park.game->gameData;
  for (int i = 0; i < 3; ++i) {
    // The address is compared, not the content: a pad must work on the live record, so that its
    // changes are the ones saved.
    EXPECT_EQ(park.pads[i]->received, &data.slotDatas[i]) << i;
    EXPECT_EQ(park.pads[i]->calls, 1);
    EXPECT_TRUE(park.pads[i]->sceneObject()->activeSelf());
  }
  for (int i = 3; i < 5; ++i) {
    EXPECT_EQ(park.pads[i]->calls, 0);
    EXPECT_FALSE(park.pads[i]->sceneObject()->activeSelf());
  }
  EXPECT_EQ(park.botPads[0]->received, &data.botDatas[0]);
  EXPECT_EQ(park.game->Player.Get(), &player->transform());
  EXPECT_TRUE(GameManager::IsState(GameState::Playing));
}

TEST_F(LifecycleTest, MissingPadIsReportedAndTheOthersStillStart) {
  auto park = BuildPark(scene, 2, 0);
  scene.Destroy(park.pads[0]->sceneObject());
  engine::LogCapture log;
  app.Frame();
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Station pad 0 is missing"));
  // No tagged object was made here. That is only a warning, and the remaining pad still gets its
  // call.
  EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "No object tagged \"Player\""));
  EXPECT_EQ(park.pads[1]->calls, 1);
}

TEST_F(LifecycleTest, ReloadClearsTheStateBeforeTheSceneReloads) {
  auto park = BuildPark(scene);
  app.Frame();
  ASSERT_TRUE(GameManager::IsState(GameState::Playing));
  park.frame->Reload();
  // The state is cleared at once, while the scene itself stays until the end of the next frame.
  EXPECT_TRUE(GameManager::IsState(GameState::None));
  engine::LogCapture log;
  app.Frame();  // the reload runs at the end of the frame; this scene has no file to come back from
  EXPECT_TRUE(GameManager::IsState(GameState::None));
  EXPECT_EQ(GameManager::Instance(), nullptr);
  EXPECT_EQ(Game::Instance(), nullptr);
}

TEST_F(LifecycleTest, NoFrameInTheSceneGivesNull) {
  engine::LogCapture log;
  EXPECT_EQ(GameManager::Instance(), nullptr);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "[Singleton] Class GameManager must be added to scene before run!"));
  EXPECT_EQ(Game::Instance(), nullptr);
  EXPECT_EQ(UIManager::Instance(), nullptr);
  // Drops the messages of the lookups above, so the next check can only match what SaveLiveRecord
  // reports.
  log.Clear();
  Game::SaveLiveRecord();
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "the game record was not saved"));
}

TEST_F(LifecycleTest, FrameWithoutAGameReportsTheMissingManager) {
  scene.BeginBuild();
  auto* frame = scene.CreateObject("Managers")->AddComponent<GameManager>();
  frame->managers = {scene.CreateObject("UI")->AddComponent<UIManager>()};
  scene.EndBuild();
  engine::LogCapture log;
  // Game is found through the frame's manager list. With a frame but no Game in it, the answer is
  // null and the report names the manager, not the frame.
  EXPECT_EQ(Game::Instance(), nullptr);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Manager not found"));
}

TEST_F(LifecycleTest, NoCatalogueStartsFromAnEmptyRecord) {
  GameResource::SetInstance(nullptr);
  // A content folder without the catalogue.
  std::string previous = engine::Resources::ContentDir();
  std::string empty = ::testing::TempDir() + "/jp_no_catalogue";
  std::filesystem::create_directories(empty);
  engine::Resources::SetContentDir(empty);
  // Clearing the held instance is not enough: a catalogue loaded earlier could still be answered
  // from the cache.
  engine::Resources::ClearCache();
  engine::LogCapture log;
  auto park = BuildPark(scene, 1, 0);
  // The content folder is shared by the whole process, so it is set back as soon as the park is
  // built.
  engine::Resources::SetContentDir(previous);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Wrong resources path: GameResource.json!"));
  EXPECT_EQ(park.game->gameData.SlotCount(), 0);
  // The empty record is not stored. If it were, a later start would find an entry and treat it as
  // a saved game.
  EXPECT_FALSE(PrefStore::HasKey(Settings::GAME_DATA));
}

TEST_F(LifecycleTest, GameControllerViewsTheLiveRecord) {
  auto catalogue = MakeCatalogue(8, 3);  // types cycle ChipFactory, CardFactory, ChipMachine, CardMachine
  catalogue->gameDataBase.slotDatas[2].level = 2;
  catalogue->gameDataBase.botDatas[1].level = 1;
  GameResource::SetInstance(catalogue);
  auto park = BuildPark(scene);
  auto* controller = scene.CreateObject("Controller")->AddComponent<GameController>();
  // Eight stations over four types give two of each, so the machines are at 2, 3, 6 and 7. Station
  // 0 is unlocked as well but is a factory, which leaves station 2 as the only unlocked machine.
  EXPECT_EQ(controller->MachineDatas().size(), 4u);
  ASSERT_EQ(controller->UnlockedMachines().size(), 1u);
  EXPECT_EQ(controller->UnlockedMachines()[0], &park.game->gameData.slotDatas[2]);
  EXPECT_EQ(controller->BotDatas().size(), 3u);
  EXPECT_EQ(controller->UnlockedBotDatas().size(), 1u);

  EXPECT_EQ(controller->RefreshCount(), 0);
  app.RunFrames(3);  // one look, a frame after its start
  EXPECT_EQ(controller->RefreshCount(), 1);
  // The upgrade is announced, and the controller looks again without waiting for a frame.
  park.game->gameData.slotDatas[3].Upgrade();
  EXPECT_EQ(controller->RefreshCount(), 2);
  EXPECT_EQ(controller->UnlockedMachines().size(), 2u);
  controller->SetEnabled(false);
  park.game->gameData.botDatas[0].Upgrade();
  // A disabled controller no longer reacts to upgrades, so the count stays at 2.
  EXPECT_EQ(controller->RefreshCount(), 2);
}

}  // namespace
