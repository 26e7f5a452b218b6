#pragma once
#include "engine/scene/component.hpp"
#include "game/core/i_manager.hpp"

namespace park {

// A scene component that the manager frame reaches with every lifecycle request. Each request
// does nothing unless a subclass says otherwise.
class Manager : public engine::Component, public IManager {
  JP_COMPONENT(Manager)
 public:
  void Init() override {}
  void Lose() override {}
  void RePlay() override {}
  void StartGame() override {}
  void Win() override {}
  void Next() override {}
};

}  // namespace park
