// The frame's plain managers.
#include "engine/core/log.hpp"
#include "engine/reflect/registry.hpp"
#include "game/core/game_manager.hpp"
#include "game/core/player_controller.hpp"
#include "game/core/player_manager.hpp"
#include "game/core/ui_manager.hpp"

namespace park {

JP_REGISTER_COMPONENT(UIManager);
JP_REGISTER_COMPONENT(PlayerManager);
JP_REGISTER_COMPONENT(PlayerController);

namespace {
// Looks the manager up through the GameManager frame whenever the held reference is empty, and
// keeps what it finds. Without a frame it just returns null; a frame lacking the manager logs an
// error. Neither failure is remembered, so the next call tries again.
template <class T>
T* ResolveManager(engine::Ref<T>& held) {
  if (!held) {
    GameManager* frame = GameManager::Instance();
    if (!frame) return nullptr;
    T* found = frame->GetManager<T>();
    if (!found) {
      engine::Log::Error("Manager not found");
      return nullptr;
    }
    held = found;
  }
  return held.Get();
}
}  // namespace

UIManager* UIManager::Instance() { return ResolveManager(instance); }
PlayerManager* PlayerManager::Instance() { return ResolveManager(instance); }

}  // namespace park
