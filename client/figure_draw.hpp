#pragma once
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "client/gl.hpp"
#include "engine/render/character_rig.hpp"
#include "engine/core/object.hpp"

namespace engine {
class Model;
}

namespace client {

// Skinned character figures, bent on the CPU into a vertex buffer of their own: a figure is a
// few hundred vertices, and only figures in view are posed, once per drawn frame.
class FigureDraw {
 public:
  // The figure of `rig` in its current pose, coloured by the rig, and its anchors placed on
  // it; null when the rig has no usable model (it is then drawn from primitives).
  const Mesh* Pose(const engine::CharacterRig& rig, std::uint64_t frame);
  // Lets go of the buffers of rigs not drawn for a few frames.
  void Collect(std::uint64_t frame);

 private:
  struct Figure {
    std::weak_ptr<engine::Model> owner;
    const engine::ModelData* data = nullptr;  // null: the model cannot be a figure
    engine::FigureRig rig;
    std::vector<int> slots;  // per primitive: 0..3 a rig colour (RigSlot), -1 the model's own
  };
  struct Instance {
    engine::Ref<const engine::Component> rig;
    const engine::Model* model = nullptr;
    engine::Color tints[4];
    std::unique_ptr<Mesh> mesh;
    std::vector<Vertex> vertices;
    std::uint64_t seenFrame = 0;
  };
  const Figure* FigureFor(const std::shared_ptr<engine::Model>& model);
  void Build(Instance& inst, const Figure& fig, const engine::CharacterRig& rig);

  std::unordered_map<const engine::Model*, Figure> figures_;
  std::unordered_map<std::uint64_t, Instance> instances_;
  engine::FigurePose pose_;
  std::vector<engine::Vec3> positions_, normals_;
};

}  // namespace client
