/*
 * Moves the marker onto whichever of its two objects is active, when it is enabled and on each
 * late frame, ahead of Guide, which then reads this frame's position.
 */
#include "game/meta/guide_marker.hpp"

#include "engine/reflect/registry.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/transform.hpp"

namespace park {

// After the stations have moved and built their bodies, before the guide reads the marker.
JP_REGISTER_COMPONENT(GuideMarker, 8000);

void GuideMarker::Describe(engine::Fields& f) {
  f("target", target);
  f("standIn", standIn);
}

engine::SceneObject* GuideMarker::Marked() const {
  engine::SceneObject* t = target.Get();
  if (t && t->activeInHierarchy()) return t;
  engine::SceneObject* s = standIn.Get();
  return s && s->activeInHierarchy() ? s : nullptr;
}

// The marker keeps its own height, and stays where it was when neither object is active.
void GuideMarker::Follow() {
  engine::SceneObject* marked = Marked();
  if (!marked) return;
  engine::Transform* self = transform();
  const engine::Vec3 at = marked->transform().position();
  const engine::Vec3 here = self->position();
  if (at.x != here.x || at.z != here.z) self->SetPosition(engine::Vec3(at.x, here.y, at.z));
}

}  // namespace park
