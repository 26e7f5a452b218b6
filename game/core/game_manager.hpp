#pragma once
#include <any>
#include <vector>

#include "engine/core/object.hpp"
#include "game/core/event_key.hpp"
#include "game/core/game_state.hpp"
#include "game/core/manager.hpp"

namespace park {

// The manager frame: holds the managers of the scene in order, fans every lifecycle request out
// to them, announces it on the event hub and keeps the global game state.
class GameManager : public Manager {
  JP_COMPONENT(GameManager)
 public:
  // The frame of the scene. The first request (or the frame's own wake) holds it and runs Init
  // once; with no frame in the scene it logs the error and gives null.
  static GameManager* Instance();

  const std::vector<engine::Ref<Manager>>& Managers() const { return managers; }

  // The first manager of class T (or derived from it), else null.
  template <class T>
  T* GetManager() const {
    for (const auto& m : managers)
      if (auto* t = dynamic_cast<T*>(m.Get())) return t;
    return nullptr;
  }

  void Init() override;
  void StartGame() override;
  void RePlay() override;
  void Next() override;
  void Win() override;
  void Lose() override;

  virtual void RunAllAction(const ActionManager& action);
  virtual void AddThread(Manager* manager);
  virtual void RemoveThread(Manager* manager);

  // State None, then the scene reloads at the end of this frame.
  void Reload();
  void SendEvent(EventKey eventName, const std::any& data = {});

  static void SetState(GameState state) { gameState = state; }
  static bool IsState(GameState state) { return gameState == state; }

  void Describe(engine::Fields& f) override { f("managers", managers); }
  void OnWake() override;
  void OnFocus(bool focused) override;
  void OnQuit() override;

  // Survives scene reloads.
  inline static GameState gameState = GameState::None;

  std::vector<engine::Ref<Manager>> managers;

 private:
  inline static engine::Ref<GameManager> instance;
};

}  // namespace park
