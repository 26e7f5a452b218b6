#pragma once
#include "game/core/manager.hpp"

namespace park {

// The player controller's place in the frame: it answers the lifecycle requests and does
// nothing with them; steering lives with the player character.
class PlayerController : public Manager {
  JP_COMPONENT(PlayerController)
 public:
  void Init() override {}
  void Lose() override {}
  void RePlay() override {}
  void StartGame() override {}
  void Win() override {}
};

}  // namespace park
