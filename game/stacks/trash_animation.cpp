/*
 * Slides a lid between two local positions as bodies enter and leave a zone, with OnStart
 * recording the position it returns to.
 */
#include "game/stacks/trash_animation.hpp"

#include "engine/reflect/registry.hpp"
#include "engine/scene/transform.hpp"
#include "engine/tween/tween.hpp"

namespace park {

JP_REGISTER_COMPONENT(TrashAnimation);

void TrashAnimation::Describe(engine::Fields& f) {
  f("ani", ani);
  f("target", target);
  f("firstPos", firstPos);
}

void TrashAnimation::OnStart() {
  // Replaces any described firstPos with the lid's position at start; without a lid the field
  // keeps its value.
  if (engine::Transform* lid = ani.Get()) firstPos = lid->localPosition();
}

void TrashAnimation::OnZoneEnter(engine::Collider&) {
  if (engine::Transform* lid = ani.Get()) engine::Tween::MoveLocal(lid, target, kMoveTime);
}

void TrashAnimation::OnZoneExit(engine::Collider&) {
  if (engine::Transform* lid = ani.Get()) engine::Tween::MoveLocal(lid, firstPos, kMoveTime);
}

}  // namespace park
