/*
 * Places a text in the 3D scene: position, rotation and scale are read from the object's Transform
 * on each call, and DrawMatrix combines them.
 */
#include "engine/ui/world_label.hpp"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/reflect/registry.hpp"
#include "engine/scene/transform.hpp"

namespace engine {

JP_REGISTER_COMPONENT(WorldLabel);

void WorldLabel::Describe(Fields& f) {
  Label::Describe(f);
  f("worldScale", worldScale);
  f("faceCamera", faceCamera);
  f("maxWidth", maxWidth);
  f("overScene", overScene);
}

Vec3 WorldLabel::WorldPosition() const {
  const Transform* t = transform();
  return t ? t->position() : Vec3(0);
}

Quat WorldLabel::DrawRotation(const Camera* camera) const {
  if (faceCamera && camera && camera->transform()) return camera->transform()->rotation();
  const Transform* t = transform();
  return t ? t->rotation() : QuatIdentity();
}

Mat4 WorldLabel::DrawMatrix(const Camera* camera) const {
  const Transform* t = transform();
  Vec3 s = t ? t->lossyScale() * worldScale : Vec3(worldScale);
  // Applied right to left: the text is scaled, then turned, then moved, so it turns about the
  // object's origin.
  return glm::translate(Mat4(1), WorldPosition()) * glm::mat4_cast(DrawRotation(camera)) * glm::scale(Mat4(1), s);
}

}  // namespace engine
