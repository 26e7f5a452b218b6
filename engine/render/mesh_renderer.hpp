#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/render/material.hpp"
#include "engine/render/model.hpp"
#include "engine/scene/component.hpp"

namespace engine {

// The unit shapes the client can draw; the object's scale sizes them.
enum class PrimitiveMesh { Box = 0, Cylinder = 1, Capsule = 2, Sphere = 3, Plane = 4, Quad = 5 };

// Draws a primitive mesh with its materials (the first one covers the whole mesh; the client
// may use more for meshes with several parts). Disable the component to hide it.
class MeshRenderer : public Component {
  JP_COMPONENT(MeshRenderer)
 public:
  PrimitiveMesh mesh = PrimitiveMesh::Box;
  // Drawn in place of the primitive when it has one that reads; `mesh` still gives the shape
  // the object had before (and is drawn while the model cannot be). The object's own scale
  // sizes the primitive only: a model is drawn at the size it was made, times `modelScale`
  // (the scale of every object above still applies).
  std::shared_ptr<Model> model;
  // One node of the model and what hangs under it, drawn with that node's origin at the
  // object's: the parts of a machine that move (reels, a lever) are objects of their own.
  // Empty: the whole model.
  std::string modelNode;
  Vec3 modelScale{1};
  std::vector<std::shared_ptr<Material>> sharedMaterials;
  // Casts a blob shadow on the floor under it.
  bool castShadow = false;

  std::shared_ptr<Material> sharedMaterial() const;
  // Replaces the first material; this renderer's own copy, if it had one, is dropped.
  void SetSharedMaterial(std::shared_ptr<Material> m);
  // This renderer's own material, to change: the first call copies the shared one (or makes
  // a plain white one when there is none), so every other user of the shared material keeps
  // it as it is.
  std::shared_ptr<Material> material();
  bool HasOwnMaterial() const { return instance_ && !sharedMaterials.empty() && sharedMaterials[0] == instance_; }

  void Describe(Fields& f) override {
    f("mesh", mesh);
    f("model", model);
    f("modelNode", modelNode);
    f("modelScale", modelScale);
    f("materials", sharedMaterials);
    f("castShadow", castShadow);
  }

 private:
  std::shared_ptr<Material> instance_;
};

}  // namespace engine
