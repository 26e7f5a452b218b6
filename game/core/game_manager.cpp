/*
 * Passes each lifecycle request to the listed managers in list order, then announces it on the
 * event hub and, for all but Init, sets the global state. Whichever comes first, a call to
 * Instance or the frame's own wake, claims the shared instance and starts Init. The frame also has
 * the preferences saved when focus changes and on quitting.
 */
#include "game/core/game_manager.hpp"

#include <algorithm>

#include "engine/app/app.hpp"
#include "engine/app/time.hpp"
#include "engine/core/log.hpp"
#include "engine/reflect/registry.hpp"
#include "engine/scene/scene.hpp"
#include "game/core/event_dispatcher.hpp"
#include "game/core/pref_store.hpp"

namespace park {

// The frame wakes before every other component so that its Init loads the saved game first.
JP_REGISTER_COMPONENT(GameManager, -100);

GameManager* GameManager::Instance() {
  if (!instance) {
    auto* found = engine::App::Current().scene().FindObjectOfType<GameManager>();
    if (!found) {
      engine::Log::Error("[Singleton] Class GameManager must be added to scene before run!");
      return nullptr;
    }
    // Held before Init runs: a manager that asks for the frame during its own Init, as
    // Game::Instance does, gets this one instead of starting Init again.
    instance = found;
    found->Init();
  }
  return instance.Get();
}

void GameManager::OnWake() {
  // Skipped when Instance has already found and initialised a frame, so the managers aren't
  // initialised twice.
  if (!instance) {
    instance = this;
    Init();
  }
  engine::Time::SetTargetFrameRate(60);
}

void GameManager::Init() {
  RunAllAction([](IManager& m) { m.Init(); });
  SendEvent(EventKey::MANAGER_INIT);
}

// The state changes last, so managers and event handlers running inside this call still see the
// previous one. The other requests below keep the same order.
void GameManager::StartGame() {
  RunAllAction([](IManager& m) { m.StartGame(); });
  SendEvent(EventKey::MANAGER_STARTGAME);
  SetState(GameState::Playing);
}

void GameManager::RePlay() {
  RunAllAction([](IManager& m) { m.RePlay(); });
  SendEvent(EventKey::MANAGER_REPLAY);
  SetState(GameState::Playing);
}

void GameManager::Next() {
  RunAllAction([](IManager& m) { m.Next(); });
  SendEvent(EventKey::MANAGER_NEXT);
  SetState(GameState::Playing);
}

void GameManager::Win() {
  RunAllAction([](IManager& m) { m.Win(); });
  SendEvent(EventKey::MANAGER_WIN);
  SetState(GameState::Win);
}

void GameManager::Lose() {
  RunAllAction([](IManager& m) { m.Lose(); });
  SendEvent(EventKey::MANAGER_LOSE);
  SetState(GameState::Lose);
}

void GameManager::RunAllAction(const ActionManager& action) {
  if (!action) engine::Log::Warning("[GameManager] RunAllAction without an action: the managers are only checked");
  // By index: an action may add managers while the walk runs.
  for (std::size_t i = 0; i < managers.size(); ++i) {
    // The reference is empty once its manager is gone; that entry is logged and passed over, and
    // the rest still get the action.
    Manager* m = managers[i].Get();
    if (!m) {
      engine::Log::Error("Manager not found");
      continue;
    }
    if (action) action(*m);
  }
}

// Duplicates are not checked: a manager added twice gets every request twice, and RemoveThread
// takes out only its first entry.
void GameManager::AddThread(Manager* manager) { managers.emplace_back(manager); }

void GameManager::RemoveThread(Manager* manager) {
  auto it = std::find_if(managers.begin(), managers.end(), [&](const engine::Ref<Manager>& m) { return m == manager; });
  if (it != managers.end()) managers.erase(it);
}

void GameManager::Reload() {
  // The state is static and outlives the scene, so it is reset here or the reloaded scene would
  // begin with the old one.
  SetState(GameState::None);
  engine::App::Current().RequestReload();
}

void GameManager::SendEvent(EventKey eventName, const std::any& data) {
  EventDispatcher::Instance().Dispatch(eventName, data);
}

// The argument is ignored: both gaining and losing focus save.
void GameManager::OnFocus(bool) { PrefStore::Save(); }
void GameManager::OnQuit() { PrefStore::Save(); }

}  // namespace park
