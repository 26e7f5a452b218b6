#pragma once
#include "engine/scene/component.hpp"

namespace engine {
class NavAgent;
}

namespace park {

// Puts the player back where it stood when the application last quit.
class PlayerPositionSaver : public engine::Component {
  JP_COMPONENT(PlayerPositionSaver)
 public:
  static constexpr const char* kKeyX = "PlayerPosX";
  static constexpr const char* kKeyY = "PlayerPosY";
  static constexpr const char* kKeyZ = "PlayerPosZ";

  engine::Ref<engine::NavAgent> agent;

  void Describe(engine::Fields& f) override;
  // Restores the saved position before the player's first frame.
  void OnStart() override;
  void OnQuit() override;
};

}  // namespace park
