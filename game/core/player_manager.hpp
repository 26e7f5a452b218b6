#pragma once
#include "engine/core/object.hpp"
#include "game/core/manager.hpp"

namespace park {

// The player's manager in the frame; its lifecycle requests are those of Manager.
class PlayerManager : public Manager {
  JP_COMPONENT(PlayerManager)
 public:
  // Resolved once through GameManager.GetManager and held while it lives.
  static PlayerManager* Instance();

 private:
  inline static engine::Ref<PlayerManager> instance;
};

}  // namespace park
