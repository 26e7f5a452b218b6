/*
 * Turns binary glTF files into ModelData in the scene's left-handed space. Loading has two stages:
 * FromFile checks only the header and keeps the path, and the first call of data() reads the file
 * again, parses it and remembers the outcome. Parse lets tinygltf decode the container, then runs
 * the readers in a fixed order, since each one checks its indices against what the earlier ones
 * produced: materials, meshes, nodes, skins, animations. Raw numbers pass through View, which
 * proves the range, before AccessorComponent or Index reads them. The x mirror is applied to
 * vertices, matrices and animation keys alike.
 */
#include "engine/render/model.hpp"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <iterator>

#include "engine/content/resources.hpp"
#include "engine/core/log.hpp"
#include "engine/reflect/json.hpp"
#include "engine/reflect/registry.hpp"
#include "engine/ui/ui_sprites.hpp"

// Models are read from memory only: a file names no other file, so content can never make the
// game open anything beside it. Pictures inside a model are PNG, decoded as sprites are.
#define TINYGLTF_IMPLEMENTATION
#define TINYGLTF_NO_FS
#define TINYGLTF_NO_STB_IMAGE
#define TINYGLTF_NO_STB_IMAGE_WRITE
#define TINYGLTF_NO_EXTERNAL_IMAGE
#include <tiny_gltf.h>

namespace engine {

JP_REGISTER_ASSET(Model);

namespace {

// A model beyond these is a mistake in content, not a prop.
constexpr std::size_t kMaxFileBytes = 64u * 1024 * 1024;
// Summed over the triangle primitives of a file, so a position accessor that two primitives share
// counts twice.
constexpr std::size_t kMaxVertices = 2'000'000;
// Roots have depth 0, so a node at depth 64 is still read and one at 65 is refused.
constexpr int kMaxDepth = 64;

// Written as U32 reads it: the file's first byte, 0x67 for 'g', lands in the lowest eight bits.
constexpr std::uint32_t kGlbMagic = 0x46546C67;  // "glTF"
constexpr std::uint32_t kChunkJson = 0x4E4F534A;  // "JSON"

// Puts a little-endian number together byte by byte, so neither the host's byte order nor the
// alignment of p matters: 02 00 00 00 gives 2. The caller makes sure four bytes are there.
std::uint32_t U32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// Reads the whole file into bytes, or returns false with the reason in error. The reason names no
// file; Model::data puts the label in front.
bool ReadFile(const std::string& fullPath, std::vector<std::uint8_t>& bytes, std::string& error) {
  std::error_code ec;
  auto size = std::filesystem::file_size(fullPath, ec);
  // This overload reports failure through ec instead of throwing, so a missing file ends as an
  // ordinary error.
  if (ec) {
    error = "cannot read the file";
    return false;
  }
  // Tested before reading, so an oversized file costs no memory.
  if (size > kMaxFileBytes) {
    error = "the file is larger than " + std::to_string(kMaxFileBytes / (1024 * 1024)) + " MB";
    return false;
  }
  std::ifstream in(fullPath, std::ios::binary);
  if (!in) {
    error = "cannot open the file";
    return false;
  }
  // Stream buffer iterators take the bytes raw; formatted reading would skip whitespace bytes
  // inside the data.
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

// glTF is right-handed with -x to the right; the scene is left-handed with +x to the right.
// Mirroring x turns one into the other (and reverses the triangles' winding).
const Mat4 kMirror = glm::scale(Mat4(1), Vec3(-1, 1, 1));

// The bytes of element `i` of an accessor, checked against its buffer; null when out of range.
struct AccessorView {
  // Points into a buffer owned by the tinygltf::Model that View was given, so a view must not
  // outlive that model.
  const std::uint8_t* base = nullptr;
  // stride is the distance between the starts of two elements, elementBytes the size of one; they
  // differ when several streams are interleaved in one buffer view.
  std::size_t stride = 0, count = 0, elementBytes = 0;
  int componentType = 0, components = 0;
  bool normalized = false;
  // Does no check of its own: i must be below count, which is the range View has proved.
  const std::uint8_t* at(std::size_t i) const { return base + i * stride; }
};

// Decodes a picture embedded in a model into RGBA8 for tinygltf.
bool DecodeImage(tinygltf::Image* image, const int index, std::string* err, std::string* /*warn*/, int /*reqWidth*/,
                 int /*reqHeight*/, const unsigned char* bytes, int size, void* /*user*/) {
  // Called by tinygltf for a picture while Parse loads the model. The requested size is ignored;
  // the picture keeps the size it was stored with.
  std::string why;
  auto tex = DecodePngTexture(bytes, size > 0 ? static_cast<std::size_t>(size) : 0, "picture " + std::to_string(index), why);
  if (!tex) {
    // Appended, since the string may already hold other messages; Parse trims the trailing newline
    // before showing it.
    if (err) *err += why + "\n";
    return false;
  }
  image->width = tex->width;
  image->height = tex->height;
  // These fields describe the decoded pixels, not the PNG as stored. ReadMaterials checks them
  // against the byte count before it uses the picture.
  image->component = 4;
  image->bits = 8;
  image->pixel_type = TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE;
  image->image = std::move(tex->pixels);
  return true;
}

// Size of one component in bytes. Zero marks a type that is not handled, such as double, and View
// refuses the accessor on it.
int ComponentBytes(int type) {
  switch (type) {
    case TINYGLTF_COMPONENT_TYPE_BYTE:
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: return 1;
    case TINYGLTF_COMPONENT_TYPE_SHORT:
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: return 2;
    case TINYGLTF_COMPONENT_TYPE_INT:
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT:
    case TINYGLTF_COMPONENT_TYPE_FLOAT: return 4;
    default: return 0;
  }
}

// Resolves accessor to buffer view to buffer and fills out only with a range that lies inside the
// data. On false, error gives the reason and out may be half filled, so it must not be read.
bool View(const tinygltf::Model& m, int index, AccessorView& out, std::string& error) {
  if (index < 0 || static_cast<std::size_t>(index) >= m.accessors.size()) {
    error = "an accessor index is out of range";
    return false;
  }
  const tinygltf::Accessor& a = m.accessors[static_cast<std::size_t>(index)];
  // A sparse accessor keeps replacement values in separate buffer views; reading the base data
  // alone would give wrong numbers without a sign of it.
  if (a.sparse.isSparse) {
    error = "sparse accessors are not supported";
    return false;
  }
  if (a.bufferView < 0 || static_cast<std::size_t>(a.bufferView) >= m.bufferViews.size()) {
    error = "an accessor names no buffer view";
    return false;
  }
  const tinygltf::BufferView& bv = m.bufferViews[static_cast<std::size_t>(a.bufferView)];
  if (bv.buffer < 0 || static_cast<std::size_t>(bv.buffer) >= m.buffers.size()) {
    error = "a buffer view names no buffer";
    return false;
  }
  const std::vector<unsigned char>& data = m.buffers[static_cast<std::size_t>(bv.buffer)].data;
  const int cbytes = ComponentBytes(a.componentType);
  const int comps = tinygltf::GetNumComponentsInType(static_cast<std::uint32_t>(a.type));
  if (cbytes <= 0 || comps <= 0) {
    error = "an accessor has an unknown element type";
    return false;
  }
  out.componentType = a.componentType;
  out.components = comps;
  out.normalized = a.normalized;
  out.elementBytes = static_cast<std::size_t>(cbytes) * static_cast<std::size_t>(comps);
  // A stride of 0 means the elements are packed: three floats give 12. Positions interleaved with
  // normals would give 24. The result is never 0, because elementBytes is positive by now, so the
  // division below is defined.
  out.stride = bv.byteStride ? bv.byteStride : out.elementBytes;
  out.count = a.count;
  const std::size_t start = bv.byteOffset + a.byteOffset;
  // The offset is compared first, so the subtraction cannot wrap. With 100 bytes of data and an
  // offset of 40, a length of up to 60 passes.
  if (out.stride < out.elementBytes || bv.byteOffset > data.size() || bv.byteLength > data.size() - bv.byteOffset) {
    error = "a buffer view runs past its buffer";
    return false;
  }
  // The last element needs only its own bytes, not a full stride: 3 elements of 12 bytes at stride
  // 24 need 2 * 24 + 12 = 60 bytes, not 72. The division bounds the count before the
  // multiplication, so the product cannot overflow. An accessor without elements skips the test,
  // as nothing is read from it.
  if (out.count > 0) {
    const std::size_t viewEnd = bv.byteOffset + bv.byteLength;
    if (start > viewEnd || (out.count - 1) > (viewEnd - start) / out.stride ||
        start + (out.count - 1) * out.stride + out.elementBytes > viewEnd) {
      error = "an accessor runs past its buffer view";
      return false;
    }
  }
  out.base = data.data() + start;
  return true;
}

// Component `c` of element `i` as a float (normalised integers map to 0..1 or -1..1).
float AccessorComponent(const AccessorView& v, std::size_t i, int c) {
  // p may be unaligned for its type, which is why the wider types below are copied out with memcpy
  // instead of being read through a cast pointer.
  const std::uint8_t* p = v.at(i) + static_cast<std::size_t>(c) * static_cast<std::size_t>(ComponentBytes(v.componentType));
  switch (v.componentType) {
    case TINYGLTF_COMPONENT_TYPE_FLOAT: {
      float f;
      std::memcpy(&f, p, 4);
      // Infinities and NaN become 0 here, so one bad number cannot spread through bounds, normals
      // or key times.
      return std::isfinite(f) ? f : 0.0f;
    }
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: return v.normalized ? p[0] / 255.0f : p[0];
    case TINYGLTF_COMPONENT_TYPE_BYTE: {
      auto s = static_cast<std::int8_t>(p[0]);
      // A signed byte reaches -128, and -128 / 127 is about -1.008, so the result is held at -1.
      // The 16-bit case below does the same.
      return v.normalized ? std::max(s / 127.0f, -1.0f) : s;
    }
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
      std::uint16_t s;
      std::memcpy(&s, p, 2);
      return v.normalized ? s / 65535.0f : s;
    }
    case TINYGLTF_COMPONENT_TYPE_SHORT: {
      std::int16_t s;
      std::memcpy(&s, p, 2);
      return v.normalized ? std::max(s / 32767.0f, -1.0f) : s;
    }
    // 32-bit integers end here and read as 0. Vertex indices use Index instead, which stays in
    // integers; a float holds whole numbers exactly only up to 16777216.
    default: return 0.0f;
  }
}

// Reads one vertex index without going through a float. The default case takes four bytes, so the
// caller must first admit only unsigned 8, 16 and 32-bit types, as ReadMesh does.
std::uint32_t Index(const AccessorView& v, std::size_t i) {
  const std::uint8_t* p = v.at(i);
  switch (v.componentType) {
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: return p[0];
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
      std::uint16_t s;
      std::memcpy(&s, p, 2);
      return s;
    }
    default: {
      std::uint32_t s;
      std::memcpy(&s, p, 4);
      return s;
    }
  }
}

// A list of fewer than four numbers gives opaque white, which leaves a texture's colours unchanged
// when multiplied. Each number is clamped to 0..1, so 1.5 becomes 1, and one that is not finite
// becomes 1.
Color FactorColor(const std::vector<double>& f) {
  if (f.size() < 4) return Color{1, 1, 1, 1};
  auto c = [&](std::size_t i) { return std::isfinite(f[i]) ? static_cast<float>(std::clamp(f[i], 0.0, 1.0)) : 1.0f; };
  return Color{c(0), c(1), c(2), c(3)};
}

// Adds one ModelMaterial per glTF material in the same order, so a primitive's material number can
// be used unchanged. It does not fail: a picture that cannot be used costs the surface its texture
// and leaves a warning.
bool ReadMaterials(const tinygltf::Model& m, const std::string& label, ModelData& out) {
  // One slot per picture, filled on first use, so materials that name the same picture share one
  // Texture.
  std::vector<std::shared_ptr<Texture>> images(m.images.size());
  for (const tinygltf::Material& src : m.materials) {
    ModelMaterial mat;
    mat.name = src.name;
    mat.baseColor = FactorColor(src.pbrMetallicRoughness.baseColorFactor);
    if (src.emissiveFactor.size() >= 3)
      mat.emission = Vec3(static_cast<float>(src.emissiveFactor[0]), static_cast<float>(src.emissiveFactor[1]),
                          static_cast<float>(src.emissiveFactor[2]));
    // A component that is infinite or NaN makes the sum so too, which lets one test cover all
    // three.
    if (!std::isfinite(mat.emission.x + mat.emission.y + mat.emission.z)) mat.emission = Vec3(0);
    // Only BLEND counts as transparent; a material with alpha mode MASK is treated as opaque.
    mat.transparent = src.alphaMode == "BLEND";
    mat.doubleSided = src.doubleSided;
    // The number names a glTF texture, which in turn names the picture. Both steps are checked,
    // and a material with a bad number simply has no texture.
    const int t = src.pbrMetallicRoughness.baseColorTexture.index;
    if (t >= 0 && static_cast<std::size_t>(t) < m.textures.size()) {
      const int s = m.textures[static_cast<std::size_t>(t)].source;
      if (s >= 0 && static_cast<std::size_t>(s) < m.images.size()) {
        auto& tex = images[static_cast<std::size_t>(s)];
        const tinygltf::Image& img = m.images[static_cast<std::size_t>(s)];
        // The byte count must match width * height * components exactly, since the copy below
        // indexes the source without further checks.
        if (!tex && img.width > 0 && img.height > 0 && img.bits == 8 && (img.component == 3 || img.component == 4) &&
            img.image.size() == static_cast<std::size_t>(img.width) * static_cast<std::size_t>(img.height) *
                                    static_cast<std::size_t>(img.component)) {
          tex = std::make_shared<Texture>();
          tex->name = label + "#" + (img.name.empty() ? std::to_string(s) : img.name);
          tex->width = img.width;
          tex->height = img.height;
          tex->pixels.resize(static_cast<std::size_t>(img.width) * static_cast<std::size_t>(img.height) * 4);
          // Widens RGB to RGBA: the pixel 10, 20, 30 becomes 10, 20, 30, 255. Pictures with four
          // components are copied as they are.
          for (std::size_t px = 0; px < tex->pixels.size() / 4; ++px)
            for (std::size_t c = 0; c < 4; ++c)
              tex->pixels[px * 4 + c] = c < static_cast<std::size_t>(img.component)
                                            ? img.image[px * static_cast<std::size_t>(img.component) + c]
                                            : std::uint8_t{255};
          tex->revision = 1;
        }
        // The slot stays empty after a failure, so the warning comes once for each material that
        // uses the picture.
        if (!tex) Log::Warning(label + ": picture " + std::to_string(s) + " is not 8-bit RGB or RGBA; the surface is drawn without it");
        mat.baseTexture = tex;
      }
    }
    out.materials.push_back(std::move(mat));
  }
  return true;
}

// Adds exactly one ModelMesh on success, even when every primitive was skipped, so mesh numbers
// stay those of glTF and ReadNodes can use them directly. ReadMaterials must have run before.
// vertexTotal carries the count from one mesh to the next.
bool ReadMesh(const tinygltf::Model& m, const tinygltf::Mesh& src, ModelData& out, std::size_t& vertexTotal,
              std::string& error) {
  ModelMesh mesh;
  mesh.name = src.name;
  for (const tinygltf::Primitive& p : src.primitives) {
    // Strips and fans are skipped as well, without an error. A mode of -1 means none was set,
    // which glTF takes as triangles.
    if (p.mode != TINYGLTF_MODE_TRIANGLES && p.mode != -1) continue;  // points and lines are not drawn
    auto pos = p.attributes.find("POSITION");
    if (pos == p.attributes.end()) {
      error = "mesh '" + src.name + "' has a primitive without positions";
      return false;
    }
    AccessorView positions;
    if (!View(m, pos->second, positions, error)) return false;
    if (positions.components != 3 || positions.componentType != TINYGLTF_COMPONENT_TYPE_FLOAT) {
      error = "mesh '" + src.name + "': positions must be three floats";
      return false;
    }
    // Added before the vertices are allocated, so the limit is enforced ahead of the memory use.
    vertexTotal += positions.count;
    if (vertexTotal > kMaxVertices) {
      error = "more than " + std::to_string(kMaxVertices) + " vertices";
      return false;
    }
    ModelPrimitive prim;
    // A number outside the list becomes -1, no material, instead of failing the model.
    prim.material = p.material >= 0 && static_cast<std::size_t>(p.material) < out.materials.size() ? p.material : -1;
    prim.vertices.resize(positions.count);
    // Negating x is the same mirror that kMirror applies to matrices. The two must change
    // together, or meshes would no longer fit their nodes.
    for (std::size_t i = 0; i < positions.count; ++i)
      prim.vertices[i].position = Vec3(-AccessorComponent(positions, i, 0), AccessorComponent(positions, i, 1), AccessorComponent(positions, i, 2));
    // Optional streams must match the positions one for one.
    auto optional = [&](const char* name, int minComponents, AccessorView& v) -> int {
      // Gives 1 when the stream is there and valid, 0 when the primitive lacks it, and -1 with
      // error set when it is malformed. Absent and broken must stay apart, because only the second
      // fails the model.
      auto it = p.attributes.find(name);
      if (it == p.attributes.end()) return 0;
      if (!View(m, it->second, v, error)) return -1;
      // Extra components are accepted, so colours may come with or without alpha.
      if (v.count != positions.count || v.components < minComponents) {
        error = "mesh '" + src.name + "': " + name + " does not match the positions";
        return -1;
      }
      return 1;
    };
    AccessorView normals, uvs, colors;
    const int hasNormals = optional("NORMAL", 3, normals);
    const int hasUvs = optional("TEXCOORD_0", 2, uvs);
    const int hasColors = optional("COLOR_0", 3, colors);
    if (hasNormals < 0 || hasUvs < 0 || hasColors < 0) return false;
    AccessorView joints, weights;
    const int hasJoints = optional("JOINTS_0", 4, joints);
    const int hasWeights = optional("WEIGHTS_0", 4, weights);
    if (hasJoints < 0 || hasWeights < 0) return false;
    // Failures have returned by now, so both values are 0 or 1 and differ only when one stream is
    // missing.
    if (hasJoints != hasWeights) {
      error = "mesh '" + src.name + "' has joints without weights or weights without joints";
      return false;
    }
    if (hasJoints) {
      // These types fit the 16-bit joint numbers stored below, and a float carries values up to
      // 65535 exactly on the way there.
      if (joints.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE &&
          joints.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT) {
        error = "mesh '" + src.name + "': joints must be unsigned bytes or shorts";
        return false;
      }
      // Joints and weights run parallel to the vertices. Both stay empty for a primitive without
      // skinning, which ReadSkins takes as having no joints.
      prim.joints.resize(positions.count);
      prim.weights.resize(positions.count);
      for (std::size_t i = 0; i < positions.count; ++i) {
        Vec4 w(0);
        for (int c = 0; c < 4; ++c) {
          prim.joints[i][static_cast<std::size_t>(c)] = static_cast<std::uint16_t>(AccessorComponent(joints, i, c));
          // A negative weight counts as 0, so it cannot cancel the others in the sum.
          w[c] = std::max(AccessorComponent(weights, i, c), 0.0f);
        }
        // Exporters round; a vertex whose weights do not add up would shrink toward the origin.
        const float sum = w.x + w.y + w.z + w.w;
        // Weights 0.5, 0.3, 0.1, 0 add up to 0.9 and become about 0.556, 0.333, 0.111, 0. When the
        // sum is practically zero, dividing would blow up, so the vertex follows its first joint
        // alone.
        prim.weights[i] = sum > 1e-6f ? w / sum : Vec4(1, 0, 0, 0);
      }
    }
    for (std::size_t i = 0; i < positions.count; ++i) {
      ModelVertex& v = prim.vertices[i];
      // A mirror is its own inverse transpose, so normals take the same change of sign as
      // positions.
      if (hasNormals) v.normal = Vec3(-AccessorComponent(normals, i, 0), AccessorComponent(normals, i, 1), AccessorComponent(normals, i, 2));
      if (hasUvs) v.uv = Vec2(AccessorComponent(uvs, i, 0), AccessorComponent(uvs, i, 1));
      if (hasColors)
        v.color = Color{AccessorComponent(colors, i, 0), AccessorComponent(colors, i, 1), AccessorComponent(colors, i, 2),
                        colors.components >= 4 ? AccessorComponent(colors, i, 3) : 1.0f};
    }
    if (p.indices >= 0) {
      AccessorView idx;
      // Unlike the vertex streams, the index list has a length of its own, so its count is not
      // compared with the positions.
      if (!View(m, p.indices, idx, error)) return false;
      if (idx.components != 1 || (idx.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE &&
                                  idx.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT &&
                                  idx.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT)) {
        error = "mesh '" + src.name + "': indices must be unsigned integers";
        return false;
      }
      prim.indices.resize(idx.count);
      for (std::size_t i = 0; i < idx.count; ++i) {
        prim.indices[i] = Index(idx, i);
        // Later loops use these numbers to reach into vertices unchecked. With 24 vertices, 23 is
        // the last valid index.
        if (prim.indices[i] >= positions.count) {
          error = "mesh '" + src.name + "': an index names no vertex";
          return false;
        }
      }
    } else {
      // Without an index list the vertices are taken in order, three to a triangle; writing 0, 1,
      // 2 and so on lets the rest of the code assume indices.
      prim.indices.resize(positions.count);
      for (std::size_t i = 0; i < positions.count; ++i) prim.indices[i] = static_cast<std::uint32_t>(i);
    }
    // Drops an unfinished triangle at the end: 8 indices become 6.
    prim.indices.resize(prim.indices.size() / 3 * 3);
    // The mirror reversed every triangle: put the winding back.
    for (std::size_t i = 0; i + 2 < prim.indices.size(); i += 3) std::swap(prim.indices[i + 1], prim.indices[i + 2]);
    if (!hasNormals) {
      for (ModelVertex& v : prim.vertices) v.normal = Vec3(0);
      for (std::size_t i = 0; i + 2 < prim.indices.size(); i += 3) {
        ModelVertex& a = prim.vertices[prim.indices[i]];
        ModelVertex& b = prim.vertices[prim.indices[i + 1]];
        ModelVertex& c = prim.vertices[prim.indices[i + 2]];
        Vec3 n = glm::cross(c.position - a.position, b.position - a.position);
        a.normal += n;
        b.normal += n;
        c.normal += n;
      }
    }
    // Covers normals from the file and computed ones alike. A vertex in no triangle has a zero
    // sum; dividing by its length would give NaN, so it gets straight up instead.
    for (ModelVertex& v : prim.vertices) {
      float len = glm::length(v.normal);
      v.normal = len > 1e-12f && std::isfinite(len) ? v.normal / len : Vec3(0, 1, 0);
    }
    // These bounds are in the mesh's own space, before node transforms. Starting from the first
    // vertex keeps the origin out of the box unless the mesh reaches it.
    if (!prim.vertices.empty()) {
      prim.min = prim.max = prim.vertices[0].position;
      for (const ModelVertex& v : prim.vertices) {
        prim.min = glm::min(prim.min, v.position);
        prim.max = glm::max(prim.max, v.position);
      }
    }
    mesh.primitives.push_back(std::move(prim));
  }
  out.meshes.push_back(std::move(mesh));
  return true;
}

// Returns the node's local matrix in mirrored space. glTF gives either a full matrix or separate
// parts. With a matrix, the node's translation, rotation and scale keep their defaults, and only
// the result holds the pose.
Mat4 NodeMatrix(const tinygltf::Node& n, ModelNode& node) {
  if (n.matrix.size() == 16) {
    Mat4 m;
    // Both sides store columns one after another: entry 13 is column 3, row 1, the y of the
    // translation.
    for (int c = 0; c < 4; ++c)
      for (int r = 0; r < 4; ++r) m[c][r] = static_cast<float>(n.matrix[static_cast<std::size_t>(c * 4 + r)]);
    // The vertices are mirrored already, so the matrix must undo that, apply itself and mirror
    // again. The two factors reduce to this product because the mirror is its own inverse. A shift
    // of (2, 0, 0) becomes (-2, 0, 0).
    return kMirror * m * kMirror;
  }
  // The lists are empty when the file leaves a part out, so the size tests keep the defaults in
  // that case.
  if (n.translation.size() == 3)
    node.translation = Vec3(-static_cast<float>(n.translation[0]), static_cast<float>(n.translation[1]),
                            static_cast<float>(n.translation[2]));
  // glTF stores x, y, z, w, while the constructor takes w first. A quarter turn about y, (0,
  // 0.707, 0, 0.707), ends up with y = -0.707. Normalising removes rounding left by the exporter.
  if (n.rotation.size() == 4)
    // A rotation mirrored in x keeps its x axis and turns the other way about y and z.
    node.rotation = glm::normalize(Quat(static_cast<float>(n.rotation[3]), static_cast<float>(n.rotation[0]),
                                        -static_cast<float>(n.rotation[1]), -static_cast<float>(n.rotation[2])));
  // Scale needs no change of sign: mirroring a scale along the axes gives the same scale.
  if (n.scale.size() == 3)
    node.scale = Vec3(static_cast<float>(n.scale[0]), static_cast<float>(n.scale[1]), static_cast<float>(n.scale[2]));
  // Read from right to left: scale first, then turn, then move. Another order would let the scale
  // stretch the translation.
  return glm::translate(Mat4(1), node.translation) * glm::mat4_cast(node.rotation) * glm::scale(Mat4(1), node.scale);
}

// `index[i]`: where glTF node i landed in out.nodes, -1 when no scene root reaches it.
bool ReadNodes(const tinygltf::Model& m, ModelData& out, std::vector<int>& index, std::string& error) {
  // Walks the scene depth first and stores each parent before its children, so a node's parent
  // number is smaller than its own. Nodes outside the scene are left out, which is why numbers in
  // out.nodes can differ from those in glTF and index is needed to translate.
  index.assign(m.nodes.size(), -1);
  std::vector<int> roots;
  // A file that names no default scene uses its first one.
  const int sceneIndex = m.defaultScene >= 0 ? m.defaultScene : 0;
  if (static_cast<std::size_t>(sceneIndex) < m.scenes.size()) {
    roots = m.scenes[static_cast<std::size_t>(sceneIndex)].nodes;
  } else {
    // No scene: every node nobody holds is a root.
    std::vector<bool> child(m.nodes.size(), false);
    for (const tinygltf::Node& n : m.nodes)
      for (int c : n.children)
        if (c >= 0 && static_cast<std::size_t>(c) < child.size()) child[static_cast<std::size_t>(c)] = true;
    for (std::size_t i = 0; i < m.nodes.size(); ++i)
      if (!child[i]) roots.push_back(static_cast<int>(i));
  }
  // Refusing a second visit also stops cycles: if 0 holds 1 and 1 holds 0, the walk fails on
  // coming back to 0 instead of running on.
  std::vector<bool> seen(m.nodes.size(), false);
  struct Pending {
    int node, parent, depth;
  };
  // An explicit stack keeps the depth of a file off the call stack. Pushing in reverse makes nodes
  // come off in file order: roots A, B are pushed as B, A, so A and its descendants are stored
  // before B.
  std::vector<Pending> stack;
  for (auto it = roots.rbegin(); it != roots.rend(); ++it) stack.push_back({*it, -1, 0});
  while (!stack.empty()) {
    Pending p = stack.back();
    stack.pop_back();
    if (p.node < 0 || static_cast<std::size_t>(p.node) >= m.nodes.size()) {
      error = "a node index is out of range";
      return false;
    }
    if (seen[static_cast<std::size_t>(p.node)]) {
      error = "node " + std::to_string(p.node) + " has more than one parent";
      return false;
    }
    if (p.depth > kMaxDepth) {
      error = "the node hierarchy is deeper than " + std::to_string(kMaxDepth);
      return false;
    }
    seen[static_cast<std::size_t>(p.node)] = true;
    const tinygltf::Node& src = m.nodes[static_cast<std::size_t>(p.node)];
    ModelNode node;
    node.name = src.name;
    node.parent = p.parent;
    // A bad mesh number leaves a node without a mesh rather than failing, as its children still
    // need its transform.
    node.mesh = src.mesh >= 0 && static_cast<std::size_t>(src.mesh) < out.meshes.size() ? src.mesh : -1;
    node.local = NodeMatrix(src, node);
    // The parent's world matrix is final here, because children are pushed only after their parent
    // has been stored.
    node.world = p.parent >= 0 ? out.nodes[static_cast<std::size_t>(p.parent)].world * node.local : node.local;
    // The place this node is about to take, read before push_back; its children record it as their
    // parent.
    const int self = static_cast<int>(out.nodes.size());
    index[static_cast<std::size_t>(p.node)] = self;
    out.nodes.push_back(std::move(node));
    for (auto c = src.children.rbegin(); c != src.children.rend(); ++c) stack.push_back({*c, self, p.depth + 1});
  }
  return true;
}

// The node a glTF index names, -1 when it names none that is drawn.
int MappedNode(const std::vector<int>& index, int gltfNode) {
  return gltfNode >= 0 && static_cast<std::size_t>(gltfNode) < index.size() ? index[static_cast<std::size_t>(gltfNode)] : -1;
}

// Reads 16 floats column by column and mirrors on both sides, as NodeMatrix does. The caller has
// checked that an element has 16 components.
Mat4 MirroredMatrix(const AccessorView& v, std::size_t i) {
  Mat4 m;
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) m[c][r] = AccessorComponent(v, i, c * 4 + r);
  return kMirror * m * kMirror;
}

// Translates skins from glTF node numbers to places in out.nodes, then ties them to nodes. It
// needs the meshes and the finished index from ReadNodes. Skins keep their glTF order, so a node's
// skin number needs no translation.
bool ReadSkins(const tinygltf::Model& m, const std::vector<int>& index, ModelData& out, std::string& error) {
  for (const tinygltf::Skin& src : m.skins) {
    const std::string what = "skin '" + src.name + "'";
    ModelSkin skin;
    skin.name = src.name;
    if (src.joints.empty() || src.joints.size() > 1024) {
      error = what + " has " + std::to_string(src.joints.size()) + " joints";
      return false;
    }
    for (int j : src.joints) {
      const int node = MappedNode(index, j);
      if (node < 0) {
        error = what + ": joint node " + std::to_string(j) + " is not in the model's scene";
        return false;
      }
      // The order is kept because vertices name joints by their place in this list: with joints 7
      // and 3, a vertex's joint 1 means glTF node 3.
      skin.joints.push_back(node);
    }
    // Identity is what glTF prescribes when a skin brings no matrices.
    skin.inverseBind.assign(skin.joints.size(), Mat4(1));
    if (src.inverseBindMatrices >= 0) {
      AccessorView v;
      if (!View(m, src.inverseBindMatrices, v, error)) {
        error = what + ": " + error;
        return false;
      }
      // More matrices than joints are accepted and the surplus is ignored; fewer would leave the
      // loop below reading past the end.
      if (v.components != 16 || v.componentType != TINYGLTF_COMPONENT_TYPE_FLOAT || v.count < skin.joints.size()) {
        error = what + ": the inverse bind matrices are not one float 4x4 matrix per joint";
        return false;
      }
      for (std::size_t j = 0; j < skin.joints.size(); ++j) skin.inverseBind[j] = MirroredMatrix(v, j);
    }
    out.skins.push_back(std::move(skin));
  }
  // Which skin bends which node's mesh; every joint a vertex names must be in that skin.
  for (std::size_t g = 0; g < m.nodes.size(); ++g) {
    const int node = MappedNode(index, static_cast<int>(g));
    const int skin = m.nodes[g].skin;
    // Nodes outside the scene are passed over, so their skin number is not even checked.
    if (node < 0 || skin < 0) continue;
    ModelNode& n = out.nodes[static_cast<std::size_t>(node)];
    if (static_cast<std::size_t>(skin) >= out.skins.size()) {
      error = "node '" + n.name + "' names skin " + std::to_string(skin) + ", the model has " + std::to_string(out.skins.size());
      return false;
    }
    if (n.mesh < 0) continue;
    const std::size_t joints = out.skins[static_cast<std::size_t>(skin)].joints.size();
    ModelMesh& mesh = out.meshes[static_cast<std::size_t>(n.mesh)];
    // Checked per node rather than once per mesh, because two nodes may show the same mesh with
    // different skins.
    for (const ModelPrimitive& p : mesh.primitives) {
      if (p.joints.empty()) {
        error = "mesh '" + mesh.name + "' is skinned but has no joints";
        return false;
      }
      // All four joints of a vertex are tested, even those with zero weight. In a skin of 12
      // joints, 11 is the last valid number.
      for (const auto& js : p.joints)
        for (std::uint16_t j : js)
          if (j >= joints) {
            error = "mesh '" + mesh.name + "': a vertex names joint " + std::to_string(j) + ", its skin has " + std::to_string(joints);
            return false;
          }
    }
    // Set only after the checks, so a node with a skin has joint numbers that can index the skin's
    // list directly.
    n.skin = skin;
  }
  return true;
}

// Reads the clips as channels of key times and values, each moving one property of one node. A
// clip is added even if none of its channels could be used, so clip numbers stay those of glTF.
bool ReadAnimations(const tinygltf::Model& m, const std::vector<int>& index, ModelData& out, std::string& error) {
  for (const tinygltf::Animation& src : m.animations) {
    const std::string what = "animation '" + src.name + "'";
    ModelAnimation anim;
    anim.name = src.name;
    for (const tinygltf::AnimationChannel& ch : src.channels) {
      ModelChannel c;
      if (ch.target_path == "translation") c.path = ModelChannelPath::Translation;
      else if (ch.target_path == "rotation") c.path = ModelChannelPath::Rotation;
      else if (ch.target_path == "scale") c.path = ModelChannelPath::Scale;
      else continue;  // morph weights: the renderer has no morph targets
      // Comes after the path test, so a morph channel is skipped before its target can fail the
      // model.
      c.node = MappedNode(index, ch.target_node);
      if (c.node < 0) {
        error = what + ": a channel moves node " + std::to_string(ch.target_node) + ", which is not in the model's scene";
        return false;
      }
      if (ch.sampler < 0 || static_cast<std::size_t>(ch.sampler) >= src.samplers.size()) {
        error = what + ": a channel names sampler " + std::to_string(ch.sampler) + ", it has " + std::to_string(src.samplers.size());
        return false;
      }
      const tinygltf::AnimationSampler& sampler = src.samplers[static_cast<std::size_t>(ch.sampler)];
      // A cubic spline keeps (in-tangent, value, out-tangent) per key; its values are followed
      // in straight lines, which is close enough for the clips of a low-poly figure.
      const bool spline = sampler.interpolation == "CUBICSPLINE";
      // Cubic splines fall under Linear here; only STEP holds a value until the next key.
      c.interpolation = sampler.interpolation == "STEP" ? ModelInterpolation::Step : ModelInterpolation::Linear;
      AccessorView in, values;
      if (!View(m, sampler.input, in, error) || !View(m, sampler.output, values, error)) {
        error = what + ": " + error;
        return false;
      }
      const int wanted = c.path == ModelChannelPath::Rotation ? 4 : 3;
      const std::size_t perKey = spline ? 3 : 1;
      // A spline has three values per key, so 5 keys need 15. Only the times must be floats;
      // values may be normalised integers, which AccessorComponent converts. Empty key lists are
      // refused because times.back() is read below.
      if (in.components != 1 || in.componentType != TINYGLTF_COMPONENT_TYPE_FLOAT || in.count == 0 ||
          values.components != wanted || values.count != in.count * perKey) {
        error = what + ": a sampler's key times and values do not match";
        return false;
      }
      c.times.resize(in.count);
      c.values.resize(in.count);
      for (std::size_t k = 0; k < in.count; ++k) {
        c.times[k] = AccessorComponent(in, k, 0);
        // Equal neighbouring times are allowed; only a step back is refused.
        if (k > 0 && c.times[k] < c.times[k - 1]) {
          error = what + ": key times go backwards";
          return false;
        }
        // Picks the middle one of a spline's three values: key 2 is read from 2 * 3 + 1 = 7.
        // Without a spline it is simply k.
        const std::size_t at = k * perKey + (spline ? 1 : 0);
        Vec4 v(AccessorComponent(values, at, 0), AccessorComponent(values, at, 1), AccessorComponent(values, at, 2),
               wanted == 4 ? AccessorComponent(values, at, 3) : 0.0f);
        // Mirrored in x as the nodes are.
        if (c.path == ModelChannelPath::Translation) v.x = -v.x;
        // The same signs as in NodeMatrix, but kept in glTF's order x, y, z, w. Whoever builds a
        // quaternion from it must mind which component the constructor takes first.
        if (c.path == ModelChannelPath::Rotation) v = Vec4(v.x, -v.y, -v.z, v.w);
        c.values[k] = v;
      }
      // Times do not decrease, so the last is the channel's latest. The clip lasts as long as its
      // longest channel.
      anim.duration = std::max(anim.duration, c.times.back());
      anim.channels.push_back(std::move(c));
    }
    out.animations.push_back(std::move(anim));
  }
  return true;
}

}  // namespace

// The name must match exactly, case included. With duplicates the first clip wins; -1 means there
// is none.
int ModelData::FindAnimation(std::string_view name) const {
  for (std::size_t i = 0; i < animations.size(); ++i)
    if (animations[i].name == name) return static_cast<int>(i);
  return -1;
}

// Nodes are stored depth first, so among nodes of the same name the one met first in that walk is
// returned, and -1 when there is none.
int ModelData::FindNode(std::string_view name) const {
  for (std::size_t i = 0; i < nodes.size(); ++i)
    if (nodes[i].name == name) return static_cast<int>(i);
  return -1;
}

// Looks at the first 20 bytes only: magic, version and total length, then the length and type of
// the first chunk. It is cheap enough to run both when an asset is opened and again before
// parsing.
bool Model::CheckHeader(const std::vector<std::uint8_t>& bytes, std::string& error) {
  // The size is tested first, as the reads below go up to byte 19.
  if (bytes.size() < 20 || U32(bytes.data()) != kGlbMagic) {
    error = "not a glTF binary (.glb) file";
    return false;
  }
  if (U32(bytes.data() + 4) != 2) {
    error = "glTF version " + std::to_string(U32(bytes.data() + 4)) + " is not supported (only 2)";
    return false;
  }
  // The match must be exact, so a half-copied file is caught here and not deep inside the parser.
  if (U32(bytes.data() + 8) != bytes.size()) {
    error = "the file is cut short or has trailing bytes (its header gives " + std::to_string(U32(bytes.data() + 8)) +
            " bytes, the file has " + std::to_string(bytes.size()) + ")";
    return false;
  }
  const std::uint32_t jsonBytes = U32(bytes.data() + 12);
  // The size is at least 20 here, so the subtraction cannot wrap. A file of 120 bytes can hold at
  // most 100 bytes of JSON.
  if (U32(bytes.data() + 16) != kChunkJson || jsonBytes == 0 || jsonBytes > bytes.size() - 20) {
    error = "the file's first chunk is not its JSON description";
    return false;
  }
  return true;
}

// Fills out from the bytes of a .glb file; label only serves names and warnings. On false, out may
// hold part of the model and should be thrown away, as data() does.
bool Model::Parse(const std::vector<std::uint8_t>& bytes, const std::string& label, ModelData& out, std::string& error) {
  out = ModelData{};
  if (!CheckHeader(bytes, error)) return false;
  tinygltf::TinyGLTF loader;
  // tinygltf is built without its own picture decoder, so this must be set before loading.
  loader.SetImageLoader(DecodeImage, nullptr);
  tinygltf::Model m;
  std::string err, warn;
  bool ok = false;
  try {
    // The cast cannot lose anything: CheckHeader has matched the size against a 32-bit number.
    ok = loader.LoadBinaryFromMemory(&m, &err, &warn, bytes.data(), static_cast<unsigned>(bytes.size()));
  } catch (const std::exception& ex) {
    err = ex.what();
  }
  if (!ok) {
    while (!err.empty() && (err.back() == '\n' || err.back() == ' ')) err.pop_back();
    error = "not a readable glTF model" + (err.empty() ? std::string() : ": " + err);
    return false;
  }
  // Must come first, because ReadMesh checks material numbers against the finished list.
  ReadMaterials(m, label, out);
  std::size_t vertices = 0;
  for (const tinygltf::Mesh& mesh : m.meshes)
    if (!ReadMesh(m, mesh, out, vertices, error)) return false;
  std::vector<int> nodeIndex;
  if (!ReadNodes(m, out, nodeIndex, error)) return false;
  if (!ReadSkins(m, nodeIndex, out, error) || !ReadAnimations(m, nodeIndex, out, error)) return false;
  // Bounds are taken over placed nodes: a mesh used by two nodes counts at both places, and one
  // that no node uses does not count. The flag marks the first vertex, so a model spanning x from
  // 3 to 5 gets 3 as its minimum and not a starting 0.
  bool any = false;
  for (const ModelNode& n : out.nodes) {
    if (n.mesh < 0) continue;
    for (const ModelPrimitive& p : out.meshes[static_cast<std::size_t>(n.mesh)].primitives) {
      if (p.vertices.empty()) continue;
      for (const ModelVertex& v : p.vertices) {
        Vec3 w = Vec3(n.world * Vec4(v.position, 1));
        out.min = any ? glm::min(out.min, w) : w;
        out.max = any ? glm::max(out.max, w) : w;
        any = true;
      }
    }
  }
  if (!any) {
    error = "the model has no triangles to draw";
    return false;
  }
  return true;
}

// Keeps only the path. The bytes serve to turn away a wrong or incomplete file early and are then
// dropped; the costly parsing waits until data() is called.
std::shared_ptr<Model> Model::FromFile(const std::string& fullPath, std::string& error) {
  std::vector<std::uint8_t> bytes;
  if (!ReadFile(fullPath, bytes, error)) return nullptr;
  if (!CheckHeader(bytes, error)) return nullptr;
  auto model = std::make_shared<Model>();
  model->fullPath_ = fullPath;
  return model;
}

// Parses on the first call and returns the stored result afterwards, null if the model could not
// be read. The model owns the data, so callers must not free it.
const ModelData* Model::data() const {
  if (parsed_) return data_.get();
  // Set before the work, so a failure is remembered too: a caller that asks repeatedly gets null
  // without the file being read or the error logged again.
  parsed_ = true;
  const std::string label = path.empty() ? fullPath_ : path;
  std::vector<std::uint8_t> bytes;
  std::string why;
  // Parsed into a local object and handed over only on success, so a half-filled model is never
  // returned.
  auto data = std::make_unique<ModelData>();
  // The file may have changed since FromFile looked at it, which is why Parse checks the header
  // once more.
  if (!ReadFile(fullPath_, bytes, why) || !Parse(bytes, label, *data, why)) {
    error_ = label + ": " + why + "; its object is drawn as its plain shape";
    Log::Error("Model " + error_);
    return nullptr;
  }
  data_ = std::move(data);
  return data_.get();
}

// Reads a model field from JSON. The old value is dropped first, so v is empty after null or a
// failure.
bool FieldTraits<std::shared_ptr<Model>>::Load(std::shared_ptr<Model>& v, const Json& in, LoadContext& ctx, std::string& err) {
  v.reset();
  if (in.is_null()) return true;
  if (!in.is_string()) return detail::WrongType(err, "the path of a model file", in);
  std::string why;
  std::shared_ptr<Asset> a = ctx.LoadAsset(in.get<std::string>(), why);
  // Not treated as a load error: a missing or refused model is logged and the field stays empty,
  // so the rest of the content still loads.
  if (!a) {
    Log::Error("Model " + why + "; its object is drawn as its plain shape");
    return true;
  }
  v = std::dynamic_pointer_cast<Model>(a);
  // An asset of another kind is a mistake in the content itself, so this case does fail.
  if (!v) {
    err = std::string("asset is a ") + a->TypeName() + ", not a model";
    return false;
  }
  return true;
}

namespace {
const bool kGlbLoaderRegistered = [] {
  Resources::RegisterExtensionLoader(".glb", [](const std::string& fullPath, std::string& error) -> std::shared_ptr<Asset> {
    return Model::FromFile(fullPath, error);
  });
  return true;
}();
}  // namespace

}  // namespace engine
