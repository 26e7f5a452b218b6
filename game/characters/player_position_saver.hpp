#pragma once
#include "engine/scene/component.hpp"

namespace engine {
class NavAgent;
}

namespace park {

// Puts the player back where it last stood: the position goes into the store whenever it
// changes, so the autosave keeps it within a second, even when the game is killed.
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
  void OnLateFrame() override;
  void OnQuit() override;

 private:
  void Write();
};

}  // namespace park
