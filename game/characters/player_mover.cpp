#include "game/characters/player_mover.hpp"

#include "engine/reflect/registry.hpp"

namespace park {

JP_REGISTER_COMPONENT(PlayerMover);

void PlayerMover::Describe(engine::Fields& f) {
  Mover::Describe(f);
  f("fistPos", fistPos);
  f("touch", touch);
  f("direction", direction);
}

void PlayerMover::OnEnabled() {}
void PlayerMover::OnDisabled() {}
void PlayerMover::OnUpdate() {}
void PlayerMover::MobileMoving() {}
void PlayerMover::Rotation() {}
engine::Routine PlayerMover::OnControlUpdate() { co_return; }

}  // namespace park
