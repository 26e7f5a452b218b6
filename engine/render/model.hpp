#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/reflect/asset.hpp"
#include "engine/reflect/fields.hpp"
#include "engine/render/texture.hpp"

namespace engine {

// One vertex of a model, in scene space (left-handed: x right, y up, z forward).
struct ModelVertex {
  Vec3 position{0};
  Vec3 normal{0, 1, 0};
  Vec2 uv{0};
  Color color{1, 1, 1, 1};  // linear
};

// A surface of a model: material colours are linear, as glTF gives them.
struct ModelMaterial {
  std::string name;
  Color baseColor{1, 1, 1, 1};
  std::shared_ptr<Texture> baseTexture;
  Vec3 emission{0};
  bool transparent = false;
  bool doubleSided = false;
};

// Triangles drawn with one material.
struct ModelPrimitive {
  std::vector<ModelVertex> vertices;
  std::vector<std::uint32_t> indices;
  int material = -1;  // -1: plain white
  Vec3 min{0}, max{0};
  // Skinned primitives only (else empty): per vertex, four joints (indices into the joint list
  // of the skin of the node that draws it) and their weights, which sum to one.
  std::vector<std::array<std::uint16_t, 4>> joints;
  std::vector<Vec4> weights;
};

struct ModelMesh {
  std::string name;
  std::vector<ModelPrimitive> primitives;
};

// A node of the model's hierarchy. Parents always come before their children.
struct ModelNode {
  std::string name;
  int parent = -1;
  int mesh = -1;
  int skin = -1;  // with a mesh: the skin that bends it (the node's own place is then unused)
  Vec3 translation{0};
  Quat rotation{1, 0, 0, 0};
  Vec3 scale{1};
  Mat4 local{1};
  Mat4 world{1};  // relative to the model's root
};

// The bones a skinned mesh follows: for joint j, the node that moves it and the matrix that takes
// the mesh from its bind pose into that node's space.
struct ModelSkin {
  std::string name;
  std::vector<int> joints;  // node indices
  std::vector<Mat4> inverseBind;
};

enum class ModelChannelPath { Translation = 0, Rotation = 1, Scale = 2 };
enum class ModelInterpolation { Step = 0, Linear = 1 };

// Key frames of one property of one node. Values are xyz (w unused) or a quaternion as
// (x, y, z, w); times rise.
struct ModelChannel {
  int node = -1;
  ModelChannelPath path = ModelChannelPath::Rotation;
  ModelInterpolation interpolation = ModelInterpolation::Linear;
  std::vector<float> times;
  std::vector<Vec4> values;
};

struct ModelAnimation {
  std::string name;
  float duration = 0;  // the last key's time
  std::vector<ModelChannel> channels;
};

// What a glTF 2.0 file holds, converted for the renderer.
struct ModelData {
  std::vector<ModelNode> nodes;
  std::vector<ModelMesh> meshes;
  std::vector<ModelMaterial> materials;
  std::vector<ModelSkin> skins;
  std::vector<ModelAnimation> animations;
  Vec3 min{0}, max{0};  // of every drawn triangle, in model space (bind pose)

  // -1 when no node has this name.
  int FindNode(std::string_view name) const;
  // -1 when no animation has this name.
  int FindAnimation(std::string_view name) const;
};

// A model from a glTF 2.0 binary (.glb) under content/models/. Models are authored to fill the
// unit shape of the primitive their object used before (a metre cube around the origin for a
// box), so the object's scale sizes them as it sized the primitive.
//
// Loading checks the file's header only; the meshes are read the first time something asks for
// them (the client's renderer, tests), so programs that never draw never pay for them.
class Model : public Asset {
  JP_ASSET(Model)
 public:
  // Null when the file cannot be read as a model; the reason is logged once and kept in error().
  const ModelData* data() const;
  const std::string& error() const { return error_; }
  // Whether data() has been asked for already (and what it gave is cached).
  bool parsed() const { return parsed_; }

  // The whole file, read now; `fullPath` is the file to open, the asset's `path` names it.
  static std::shared_ptr<Model> FromFile(const std::string& fullPath, std::string& error);
  // Reads a whole glTF binary held in memory. `label` names it in errors.
  static bool Parse(const std::vector<std::uint8_t>& bytes, const std::string& label, ModelData& out, std::string& error);
  // The cheap check done at load: the GLB header and its chunk table.
  static bool CheckHeader(const std::vector<std::uint8_t>& bytes, std::string& error);

 private:
  std::string fullPath_;
  mutable bool parsed_ = false;
  mutable std::unique_ptr<ModelData> data_;
  mutable std::string error_;
};

// A model field is written as the path of its file. A model that is missing or cannot be read
// is one error naming the file, and the field stays empty: the object keeps drawing its
// primitive, and the rest of its template still loads.
template <>
struct FieldTraits<std::shared_ptr<Model>> {
  static constexpr const char* kind = "asset";
  static void Save(const std::shared_ptr<Model>& v, Json& out, SaveContext& ctx) { detail::SaveAsset(v.get(), out, ctx); }
  static bool Load(std::shared_ptr<Model>& v, const Json& in, LoadContext& ctx, std::string& err);
  static void Copy(std::shared_ptr<Model>& d, const std::shared_ptr<Model>& s, CopyContext&) { d = s; }
};

}  // namespace engine
