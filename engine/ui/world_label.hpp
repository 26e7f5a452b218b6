#pragma once
#include "engine/render/camera.hpp"
#include "engine/ui/label.hpp"

namespace engine {

// A label standing in the world at its object's position (names over stations, prices over
// pads), drawn by the client in the 3D pass. Text units are scaled by `worldScale` into world
// units; with `faceCamera` it is drawn parallel to the camera's image, else with its object's
// rotation (which LookAtCamera-style components may turn).
class WorldLabel : public Label {
  JP_COMPONENT(WorldLabel)
 public:
  float worldScale = 0.01f;
  bool faceCamera = true;
  float maxWidth = 0;  // text units; 0 keeps every line whole
  // Drawn over everything in the scene, so what stands in front (a character on a pad) never
  // hides it.
  bool overScene = false;

  void Describe(Fields& f) override;
  float MaxWidth() const override { return wrapping ? maxWidth : 0; }
  Vec3 WorldPosition() const;
  Quat DrawRotation(const Camera* camera) const;
  // Text space (x right, y up, text units, origin at the object) to world space.
  Mat4 DrawMatrix(const Camera* camera) const;
};

}  // namespace engine
