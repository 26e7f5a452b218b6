/*
 * Poses skinned characters on the CPU and keeps a mesh for each rig. Pose looks up what is known
 * of the rig's model, rebuilds the rig's instance if its rig, model or colours have changed, then
 * skins the vertices and uploads them. The pose and skinning buffers are shared between calls, so
 * each call overwrites the last one's results. Collect drops instances that are no longer drawn
 * and models that are gone, so a mesh pointer from Pose must not be kept across it.
 */
#include "client/figure_draw.hpp"

#include <string>

#include "engine/core/log.hpp"
#include "engine/render/model.hpp"

namespace client {

namespace {
// The match is exact, including case; with -1 the primitive keeps the model's own material colour.
int SlotOf(const std::string& material) {
  using S = engine::RigSlot;
  if (material == "Body") return static_cast<int>(S::Body);
  if (material == "Skin") return static_cast<int>(S::Skin);
  if (material == "Legs") return static_cast<int>(S::Legs);
  if (material == "Eyes") return static_cast<int>(S::Eyes);
  return -1;
}

bool SameColor(const engine::Color& a, const engine::Color& b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }
}  // namespace

const FigureDraw::Figure* FigureDraw::FigureFor(const std::shared_ptr<engine::Model>& model) {
  auto it = figures_.find(model.get());
  // The owner check guards against a new model at a freed model's address. A model that failed
  // keeps its entry with null data, so it isn't examined or logged again on each call.
  if (it != figures_.end() && it->second.owner.lock() == model) return it->second.data ? &it->second : nullptr;
  Figure& fig = figures_[model.get()];
  fig = Figure{};
  fig.owner = model;
  const engine::ModelData* data = model->data();  // a file that cannot be read has logged why
  if (!data) return nullptr;
  std::string why;
  if (!engine::FindFigureRig(*data, fig.rig, why)) {
    engine::Log::Error("Model " + model->path + " is no character figure: " + why + "; its characters are drawn from primitives");
    return nullptr;
  }
  const engine::ModelMesh& mesh = data->meshes[static_cast<std::size_t>(data->nodes[static_cast<std::size_t>(fig.rig.meshNode)].mesh)];
  for (const engine::ModelPrimitive& p : mesh.primitives)
    fig.slots.push_back(p.material >= 0 ? SlotOf(data->materials[static_cast<std::size_t>(p.material)].name) : -1);
  // Set last, since non-null data is what marks the entry as usable.
  fig.data = data;
  return &fig;
}

void FigureDraw::Build(Instance& inst, const Figure& fig, const engine::CharacterRig& rig) {
  const engine::ModelData& data = *fig.data;
  const engine::ModelMesh& mesh = data.meshes[static_cast<std::size_t>(data.nodes[static_cast<std::size_t>(fig.rig.meshNode)].mesh)];
  // The order must match the slot numbers and the colour comparison in Pose.
  inst.tints[0] = rig.bodyColor;
  inst.tints[1] = rig.skinColor;
  inst.tints[2] = rig.legColor;
  inst.tints[3] = rig.eyeColor;
  inst.vertices.clear();
  std::vector<unsigned> indices;
  std::vector<engine::Vec4> colors;
  for (std::size_t p = 0; p < mesh.primitives.size(); ++p) {
    const engine::ModelPrimitive& prim = mesh.primitives[p];
    // Primitives share one vertex buffer, so their indices are shifted: after 100 vertices, index
    // 5 of the next primitive becomes 105.
    const auto base = static_cast<unsigned>(inst.vertices.size());
    const int slot = fig.slots[p];
    // Rig colours are converted to linear, while the model's base colour is used as it is. The
    // result is baked into the vertex colours, which is why a colour change needs a rebuild.
    engine::Color c = slot >= 0 ? engine::GammaToLinear(inst.tints[slot])
                      : prim.material >= 0 ? data.materials[static_cast<std::size_t>(prim.material)].baseColor
                                           : engine::Color{1, 1, 1, 1};
    for (const engine::ModelVertex& v : prim.vertices) {
      inst.vertices.push_back({v.position, v.normal, v.uv});
      colors.push_back(engine::Vec4(c.r * v.color.r, c.g * v.color.g, c.b * v.color.b, 1));
    }
    for (std::uint32_t i : prim.indices) indices.push_back(base + i);
  }
  inst.mesh = std::make_unique<Mesh>();
  inst.mesh->Upload(inst.vertices, indices, &colors);
  inst.model = fig.owner.lock().get();
}

const Mesh* FigureDraw::Pose(const engine::CharacterRig& rig, std::uint64_t frame) {
  if (!rig.model) return nullptr;
  const Figure* fig = FigureFor(rig.model);
  if (!fig) return nullptr;
  Instance& inst = instances_[rig.SceneOrder()];
  // The key is a scene order, not an identity, so the stored reference must also show that the
  // instance belongs to this very rig.
  if (inst.rig.Get() != &rig || inst.model != rig.model.get() || !SameColor(inst.tints[0], rig.bodyColor) ||
      !SameColor(inst.tints[1], rig.skinColor) || !SameColor(inst.tints[2], rig.legColor) || !SameColor(inst.tints[3], rig.eyeColor)) {
    inst = Instance{};
    inst.rig = engine::Ref<const engine::Component>(&rig);
    Build(inst, *fig, rig);
  }
  inst.seenFrame = frame;
  const engine::ModelData& data = *fig->data;
  engine::PoseFigure(data, fig->rig, rig.rigState, pose_);
  rig.PlaceAnchors(pose_.head, pose_.chest);
  const engine::ModelMesh& mesh = data.meshes[static_cast<std::size_t>(data.nodes[static_cast<std::size_t>(fig->rig.meshNode)].mesh)];
  // Runs on across primitives in the order Build appended them, so each skinned vertex overwrites
  // its own entry; texture coordinates stay as built.
  std::size_t at = 0;
  for (const engine::ModelPrimitive& prim : mesh.primitives) {
    engine::SkinPrimitive(prim, pose_.joints, positions_, normals_);
    for (std::size_t i = 0; i < positions_.size() && at < inst.vertices.size(); ++i, ++at) {
      inst.vertices[at].position = positions_[i];
      inst.vertices[at].normal = normals_[i];
    }
  }
  inst.mesh->UpdateVertices(inst.vertices);
  return inst.mesh.get();
}

void FigureDraw::Collect(std::uint64_t frame) {
  for (auto it = instances_.begin(); it != instances_.end();) {
    // An instance last seen in frame 10 survives frame 12 and goes in frame 13. Adding to the
    // older number avoids the unsigned wrap that `frame - 2` would have in the first frames.
    if (!it->second.rig || it->second.seenFrame + 2 < frame) it = instances_.erase(it);
    else ++it;
  }
  for (auto it = figures_.begin(); it != figures_.end();) {
    if (it->second.owner.expired()) it = figures_.erase(it);
    else ++it;
  }
}

}  // namespace client
