#include "game/characters/look_at_camera.hpp"

#include "engine/reflect/registry.hpp"

namespace park {

JP_REGISTER_COMPONENT(LookAtCamera);

void LookAtCamera::OnWake() {}
void LookAtCamera::OnLateFrame() {}

}  // namespace park
