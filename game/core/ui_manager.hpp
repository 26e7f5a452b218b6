#pragma once
#include "engine/core/object.hpp"
#include "game/core/manager.hpp"

namespace park {

// The UI's manager in the frame; its lifecycle requests are those of Manager.
class UIManager : public Manager {
  JP_COMPONENT(UIManager)
 public:
  // Resolved once through GameManager.GetManager and held while it lives.
  static UIManager* Instance();

 private:
  inline static engine::Ref<UIManager> instance;
};

}  // namespace park
