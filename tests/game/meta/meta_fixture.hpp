#pragma once
// A park that is started, quit or killed, and started again on one preference file, on a date the
// test sets: the manager frame with a live record, plus whatever the test builds into the scene
// before anything wakes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "engine/engine.hpp"
#include "engine/platform/notifications.hpp"
#include "game/core/game.hpp"
#include "game/core/game_manager.hpp"
#include "game/core/game_resource.hpp"
#include "game/core/slot_data.hpp"
#include "game/meta/daily_rewards.hpp"
#include "game/meta/every_day_manager.hpp"

namespace meta_test {

struct MetaTest : ::testing::Test {
  std::filesystem::path dir;
  std::unique_ptr<engine::App> app;
  std::shared_ptr<park::GameResource> catalogue;
  park::Game* game = nullptr;
  double startMoney = 1000;
  // Fills in the catalogue of each new run (templates live only as long as their run).
  std::function<void(park::GameResource&)> catalogueSetup;

  MetaTest() {
    static std::atomic<int> serial{0};
    dir = std::filesystem::temp_directory_path() /
          ("jp_meta_" + std::to_string(::getpid()) + "_" + std::to_string(serial++));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    ResetProcess();
    SetDate(2026, 3, 17);
  }
  ~MetaTest() override {
    app.reset();
    ResetProcess();
    engine::Notifications::Default().Reset();  // lets go of the folder removed below
    engine::Clock::ClearOverride();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }

  // What dies with the process.
  static void ResetProcess() {
    park::GameManager::SetState(park::GameState::None);
    park::GameResource::SetInstance(nullptr);
    park::EveryDayManager::IsNewDay = false;
    park::DailyRewards::SetInstance(nullptr);
  }

  static void SetDate(int year, int month, int day, int hour = 10) {
    engine::Clock::SetNowForTests(*engine::DateTime::FromParts(year, month, day, hour));
  }

  // A new run of the game on the same preference file.
  void Start(const std::function<void(engine::Scene&)>& build = {}) {
    app.reset();
    ResetProcess();
    app = std::make_unique<engine::App>(engine::AppOptions{"", dir.string(), 1});
    catalogue = std::make_shared<park::GameResource>();
    catalogue->gameDataBase.money = startMoney;
    if (catalogueSetup) catalogueSetup(*catalogue);
    park::GameResource::SetInstance(catalogue);
    engine::Scene& s = app->scene();
    s.BeginBuild();
    engine::SceneObject* root = s.CreateObject("Managers");
    auto* frame = root->AddComponent<park::GameManager>();
    game = s.CreateObject("Game", &root->transform())->AddComponent<park::Game>();
    frame->managers = {game};
    s.CreateObject("Player")->tag = "Player";
    if (build) build(s);
    s.EndBuild();
    app->RunFrames(1);
  }
  // A new run that loads a scene file holding the manager frame and `objects`.
  void StartScene(const engine::Json& objects) {
    app.reset();
    ResetProcess();
    app = std::make_unique<engine::App>(engine::AppOptions{"", dir.string(), 1});
    catalogue = std::make_shared<park::GameResource>();
    catalogue->gameDataBase.money = startMoney;
    park::GameResource::SetInstance(catalogue);
    engine::Json list = engine::Json::array();
    list.push_back({{"name", "Managers"},
                    {"components", {{{"type", "GameManager"}, {"managers", {"Managers/Game"}}}}},
                    {"children",
                     {{{"name", "Game"},
                       {"components",
                        {{{"type", "Game"}, {"slotViews", engine::Json::array()},
                          {"botSlotViews", engine::Json::array()}}}}}}}});
    list.push_back({{"name", "Player"}, {"tag", "Player"}});
    for (const auto& o : objects) list.push_back(o);
    const std::string path = (dir / "scene.json").string();
    {
      std::ofstream out(path);
      out << engine::Json{{"objects", list}}.dump(1);
    }
    std::string error;
    ASSERT_TRUE(app->LoadScene(path, &error)) << error;
    app->RunFrames(1);
    game = park::Game::Instance();
  }
  // The back button (GamePlayUI): the quit-time writers run, then the scene reloads within the
  // same run.
  void ReloadScene() {
    app->scene().CallQuit();
    park::GameManager::Instance()->Reload();
    app->RunFrames(2);
    game = park::Game::Instance();
  }
  // An orderly quit: every quit-time writer runs.
  void Quit() { app->Quit(); }

  engine::Scene& scene() { return app->scene(); }
  double Money() const { return game->gameData.money.Value(); }
  engine::PreferenceStore& store() { return app->prefs(); }

  template <class T>
  static T* Add(engine::Scene& s, const std::string& name, engine::Transform* parent = nullptr) {
    return s.CreateObject(name, parent)->AddComponent<T>();
  }
};

}  // namespace meta_test
