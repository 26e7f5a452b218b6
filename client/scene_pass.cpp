/*
 * Draws one view of a scene with OpenGL: sky, shadow map, opaque then transparent meshes, then
 * sprites, labels and world canvases. Draw runs the steps in a fixed order. FitShadow must set the
 * light's box before Gather, which tests objects against it and stretches it toward the light;
 * DrawShadowMap then renders that box and DrawItems samples the result. Gather turns scene objects
 * into Items in opaque_, transparent_ and casters_, and later sorts let neighbours that share mesh
 * and state go out as one instanced draw. Those lists are rebuilt each time, while models, shaders
 * and the scenery shadow map are kept between frames.
 */
#include "client/scene_pass.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <glm/gtc/matrix_transform.hpp>

#include "client/primitives.hpp"
#include "client/shaders.hpp"
#include "engine/anim/animation_controller.hpp"
#include "engine/core/log.hpp"
#include "engine/physics/collider.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/light.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "engine/scene/scene.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/ui_system.hpp"
#include "engine/ui/world_label.hpp"

namespace client {
using engine::Mat4;
using engine::Vec2;
using engine::Vec3;
using engine::Vec4;

namespace {
// Primitive kinds run from 0 to this count less one and own the mesh numbers below kMeshCount *
// kLods. Model parts are numbered from there upward and posed figures below zero, so a new
// primitive needs this count raised and a case added in ScenePass::Init.
constexpr int kMeshCount = 6;
constexpr float kSeeThroughHeight = 0.9f;  // where on the followed target the camera keeps its sight
constexpr float kSeeThroughRadius = 0.35f;  // the girth of that line of sight
constexpr float kSeeThroughAlpha = 0.3f;    // how much of a see-through thing still shows
// The heights between which the park's surfaces take shadows; what stands above them is lit.
constexpr float kShadowFloor = -0.5f;
// FitShadow covers only what the view shows between these two heights, so a thinner slab gives a
// smaller box and finer shadow texels, and a thicker one the reverse.
constexpr float kShadowCeiling = 4.0f;
// How far a perspective view's shadows reach.
constexpr float kShadowDistance = 40.0f;

// This has to agree with ScenePass::Init, which uploads the coarser levels just for these shapes.
// A kind listed here without its meshes would make MeshIndex choose a slot that was not filled.
bool HasLods(int kind) {
  using P = engine::PrimitiveMesh;
  return kind == static_cast<int>(P::Cylinder) || kind == static_cast<int>(P::Capsule) || kind == static_cast<int>(P::Sphere);
}

// Alpha is dropped because it is a coverage and not a light value; callers that need it pass the
// colour's own alpha along unchanged.
Vec3 Linear(const engine::Color& c) {
  engine::Color l = engine::GammaToLinear(c);
  return Vec3(l.r, l.g, l.b);
}

// The longest of the three axis columns tells how far a rotation and scale can stretch a radius. A
// scale of (1, 3, 2) gives 3, so a bounding sphere scaled by it still holds the whole shape.
float MaxScale(const Mat4& m) {
  return std::sqrt(std::max({glm::dot(Vec3(m[0]), Vec3(m[0])), glm::dot(Vec3(m[1]), Vec3(m[1])), glm::dot(Vec3(m[2]), Vec3(m[2]))}));
}

// Half extents of the world box around a unit mesh placed by `m`.
Vec3 WorldExtents(const Mat4& m, const Vec3& e) {
  // Absolute values make each local axis add its full reach, whichever way it points. A box of
  // half extents 0.5 turned 45 degrees about y reaches 0.707 * 0.5 + 0.707 * 0.5 = 0.707 along x.
  return Vec3(std::fabs(m[0][0]) * e.x + std::fabs(m[1][0]) * e.y + std::fabs(m[2][0]) * e.z,
              std::fabs(m[0][1]) * e.x + std::fabs(m[1][1]) * e.y + std::fabs(m[2][1]) * e.z,
              std::fabs(m[0][2]) * e.x + std::fabs(m[1][2]) * e.y + std::fabs(m[2][2]) * e.z);
}

// A negative determinant means the triangles' winding is reversed. One negative scale axis does
// this, while two cancel out.
bool Mirrored(const Mat4& m) { return glm::determinant(glm::mat3(m)) < 0; }

glm::mat3 NormalMatrix(const Mat4& m) {
  // The inverse transpose keeps normals at right angles to a surface under uneven scaling: a scale
  // of (2, 1, 1) becomes (0.5, 1, 1). The result is not of unit length.
  glm::mat3 a(m);
  // A squashed object (a scale of zero) has no inverse; its normals do not matter.
  if (std::fabs(glm::determinant(a)) < 1e-12f) return a;
  return glm::transpose(glm::inverse(a));
}

// The weights add up to 1, so white gives 1 and black 0. They are applied to the colour as stored,
// without going through Linear.
float Luminance(const engine::Color& c) { return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b; }

// Where a model is drawn: the object's place without its own scale (that sizes the primitive
// the model stands in for), times the model's scale.
Mat4 ModelMatrix(const engine::Transform& t, const Vec3& modelScale) {
  // Only the object's own scale is cancelled; its parents' scales stay. With a local scale of 2
  // under a parent scaled by 3 and a model scale of 1, the model ends up scaled by 3. An axis
  // scaled to zero gets factor 0 instead of a division by zero.
  const Vec3 s = t.localScale();
  auto inv = [](float v) { return std::fabs(v) > 1e-6f ? 1.0f / v : 0.0f; };
  return t.localToWorld() * glm::scale(Mat4(1), Vec3(inv(s.x), inv(s.y), inv(s.z)) * modelScale);
}

// Light text gets a dark outline and dark text a light one, so either reads over the park.
TextStyle LabelStyle(const engine::WorldLabel& l) {
  TextStyle style;
  style.outline = Luminance(l.DrawColor()) > 0.5f ? engine::Color{0.06f, 0.08f, 0.14f, 0.8f} : engine::Color{1, 1, 1, 0.85f};
  // The outline grows with the text: a font size of 20 gives 1.8.
  style.outlinePixels = l.fontSize * 0.09f;
  return style;
}

// Where a world point lands in the view, in framebuffer pixels, with its depth (NDC z); false
// behind the camera.
bool ToScreen(const View& view, const Vec3& world, Vec3& out) {
  // The viewport maps NDC -1..1 onto its own span, so with x = 100 and width 800 an ndc.x of 0
  // lands on 500. FromScreen undoes this and expects the same NDC depth in z.
  const Vec4 clip = view.viewProjection * Vec4(world, 1);
  // Dividing by a negative w would mirror a point behind the camera into the picture, and a w near
  // zero would throw it far out. Written as a negated test, it also turns away NaN.
  if (!(clip.w > 1e-6f)) return false;
  const Vec3 ndc = Vec3(clip) / clip.w;
  out = Vec3(view.viewport.x + (ndc.x * 0.5f + 0.5f) * view.viewport.width, view.viewport.y + (ndc.y * 0.5f + 0.5f) * view.viewport.height,
             ndc.z);
  return true;
}

Vec3 FromScreen(const View& view, const Vec3& screen) {
  const Vec4 ndc((screen.x - view.viewport.x) / view.viewport.width * 2 - 1, (screen.y - view.viewport.y) / view.viewport.height * 2 - 1,
                 screen.z, 1);
  // The division by w below undoes the perspective. The matrix is inverted on every call, so this
  // suits a few points rather than many.
  const Vec4 w = glm::inverse(view.viewProjection) * ndc;
  return Vec3(w) / w.w;
}

// A world label is drawn whole and clear of the HUD: one that the view's edge would cut moves
// inside the view (when most of it is on screen already), and one under a HUD panel, or too
// big or too far out to move in, is not drawn. Returns the matrix to draw with.
std::optional<Mat4> PlaceLabel(const engine::WorldLabel& l, const engine::TextLayout& layout, const View& view,
                               const std::vector<engine::Rect>& panels) {
  Mat4 m = l.DrawMatrix(view.camera);
  // Without lines the box below would keep its huge starting values, and there is nothing to draw
  // anyway.
  if (layout.lines.empty()) return m;
  // The box starts inside out so that the first line sets all four sides. It is measured in the
  // label's own units, each line reaching lineHeight up from its origin.
  float x0 = 1e30f, x1 = -1e30f, y0 = 1e30f, y1 = -1e30f;
  for (std::size_t i = 0; i < layout.lines.size(); ++i) {
    const Vec2 o = l.LineOrigin(layout, static_cast<int>(i));
    x0 = std::min(x0, o.x);
    x1 = std::max(x1, o.x + layout.lines[i].width);
    y0 = std::min(y0, o.y);
    y1 = std::max(y1, o.y + layout.lineHeight);
  }
  engine::Rect r;
  float depth = 0;
  bool first = true;
  for (const Vec2& c : {Vec2(x0, y0), Vec2(x1, y0), Vec2(x1, y1), Vec2(x0, y1)}) {
    Vec3 p;
    // One corner behind the camera is enough to drop the label, since its box on screen would then
    // mean nothing.
    if (!ToScreen(view, Vec3(m * Vec4(c, 0, 1)), p)) return std::nullopt;
    // Starting at the first corner matters: growing a default rectangle would pull its own origin
    // into the box.
    if (first) r = engine::Rect(p.x, p.y, 0, 0);
    const float rx0 = std::min(r.x, p.x), ry0 = std::min(r.y, p.y), rx1 = std::max(r.xMax(), p.x), ry1 = std::max(r.yMax(), p.y);
    r = engine::Rect(rx0, ry0, rx1 - rx0, ry1 - ry0);
    // The four quarters add up to the corners' mean depth, which is used below to turn a shift in
    // pixels into one in the world.
    depth += p.z * 0.25f;
    first = false;
  }
  const engine::Rect& vp = view.viewport;
  if (r.width > vp.width || r.height > vp.height) return std::nullopt;
  Vec2 shift(0);
  // The box is no larger than the view by now, so on each axis at most one side can stick out and
  // the second test cannot overwrite the first. A label 100 pixels wide reaching 30 past the right
  // edge gets a shift of -30 and is kept; at 60 past it exceeds half its width and is dropped.
  if (r.x < vp.x) shift.x = vp.x - r.x;
  if (r.xMax() > vp.xMax()) shift.x = vp.xMax() - r.xMax();
  if (r.y < vp.y) shift.y = vp.y - r.y;
  if (r.yMax() > vp.yMax()) shift.y = vp.yMax() - r.yMax();
  // Mostly off the view: it belongs to something off screen, so it stays away.
  if (std::abs(shift.x) > r.width * 0.5f || std::abs(shift.y) > r.height * 0.5f) return std::nullopt;
  const engine::Rect placed(r.x + shift.x, r.y + shift.y, r.width, r.height);
  // Panels are tested against the moved box, so a label that would be pushed under a panel is
  // dropped as well.
  for (const engine::Rect& panel : panels)
    if (panel.Overlaps(placed)) return std::nullopt;
  if (shift != Vec2(0)) {
    // The pixel shift becomes a world shift by taking two points at the mean depth and subtracting
    // them. Multiplying it in from the left moves the label after its own matrix has turned and
    // scaled it, so its shape and facing stay as they were.
    const Vec3 centre(r.center(), depth);
    const Vec3 move = FromScreen(view, centre + Vec3(shift, 0)) - FromScreen(view, centre);
    m = glm::translate(Mat4(1), move) * m;
  }
  return m;
}

}  // namespace

View MakeView(const engine::Camera* camera, int width, int height) {
  View v;
  // At least one pixel each way, so the fallback's aspect ratio never divides by zero. A scene
  // camera brings its own pixelRect and does not use these.
  float w = static_cast<float>(std::max(width, 1)), h = static_cast<float>(std::max(height, 1));
  if (camera && camera->transform()) {
    v.view = camera->viewMatrix();
    v.projection = camera->projectionMatrix();
    v.position = camera->transform()->position();
    v.forward = camera->transform()->forward();
    v.viewport = camera->pixelRect();
    v.background = camera->clearColor;
    v.orthographic = camera->orthographic;
    // In the fallback branch this is not set, so code that reads view.camera has to allow for a
    // view without one, as Gather does.
    v.camera = camera;
  } else {
    // A scene without a camera still shows its middle, from above and behind.
    v.position = Vec3(0, 11, -13);
    Vec3 target(0, 0, 0);
    v.forward = glm::normalize(target - v.position);
    Mat4 look = glm::lookAt(v.position, target, Vec3(0, 1, 0));
    // lookAt is right-handed: mirror x so that +x stays on the right as with scene cameras.
    v.view = glm::scale(Mat4(1), Vec3(-1, 1, 1)) * look;
    v.projection = glm::perspective(45.0f * engine::kDeg2Rad, w / h, 0.3f, 500.0f);
    v.viewport = engine::Rect(0, 0, w, h);
  }
  v.viewProjection = v.projection * v.view;
  return v;
}

bool ScenePass::Init(std::string& error) {
  std::vector<Vertex> vertices;
  std::vector<unsigned> indices;
  // Round shapes in three levels of detail, finest first; flat ones need one.
  auto build = [&](int kind, int lod) {
    using P = engine::PrimitiveMesh;
    switch (static_cast<P>(kind)) {
      case P::Box: BuildBox(vertices, indices); break;
      case P::Cylinder: BuildCylinder(vertices, indices, lod == 0 ? 24 : lod == 1 ? 14 : 8); break;
      case P::Capsule: BuildCapsule(vertices, indices, lod == 0 ? 8 : lod == 1 ? 5 : 3, lod == 0 ? 20 : lod == 1 ? 14 : 8); break;
      case P::Sphere: BuildSphere(vertices, indices, lod == 0 ? 12 : lod == 1 ? 8 : 5, lod == 0 ? 24 : lod == 1 ? 16 : 10); break;
      case P::Plane: BuildPlane(vertices, indices); break;
      case P::Quad: BuildQuad(vertices, indices); break;
    }
  };
  for (int kind = 0; kind < kMeshCount; ++kind)
    for (int lod = 0; lod < kLods; ++lod) {
      // Slots of the skipped levels stay without a mesh. MeshIndex and AddRig both ask HasLods
      // before adding a level, so they do not pick them.
      if (lod > 0 && !HasLods(kind)) continue;
      vertices.clear();
      indices.clear();
      build(kind, lod);
      meshes_[static_cast<std::size_t>(kind * kLods + lod)].Upload(vertices, indices);
      // Bounds are taken from the finest level and shared by the coarser ones.
      if (lod > 0) continue;
      Vec3 e(0);
      // The largest distance from zero on each axis gives a box centred on the mesh's origin,
      // which is why Gather can use an object's position as its centre. The radius reaches the
      // box's corner: half extents of 0.5 give 0.866, no less than any vertex's distance.
      for (const Vertex& v : vertices) e = glm::max(e, glm::abs(v.position));
      meshExtent_[static_cast<std::size_t>(kind)] = e;
      meshRadius_[static_cast<std::size_t>(kind)] = glm::length(e);
    }
  // The plain and the shadowed variant are built up front so that a shader that does not compile
  // stops Init with its message. Other variants are built by MeshShader when first needed, and
  // DrawItems falls back to variant 0.
  if (!MeshShader(0, error) || !MeshShader(shaders::kMeshShadow, error)) return false;
  if (!skyShader_.Build(shaders::kSkyVertex, shaders::kSkyFragment, error)) return false;
  if (!casterShader_.Build(shaders::ShadowCasterVertex().c_str(), shaders::ShadowCasterFragment().c_str(), error)) return false;
  return true;
}

Shader* ScenePass::MeshShader(int variant, std::string& error) {
  // The mask keeps the index inside the array and works only while kMeshVariants is a power of
  // two.
  variant &= shaders::kMeshVariants - 1;
  auto& slot = meshShaders_[static_cast<std::size_t>(variant)];
  if (slot) return slot.get();
  auto shader = std::make_unique<Shader>();
  // A failed build leaves the slot empty and the reason in `error`, so the next request for this
  // variant tries again. On success meshShaders_ keeps ownership and the caller just borrows the
  // pointer.
  if (!shader->Build(shaders::MeshVertex(variant).c_str(), shaders::MeshFragment(variant).c_str(), error)) return nullptr;
  slot = std::move(shader);
  return slot.get();
}

ScenePass::Lighting ScenePass::ReadLight(engine::Scene& scene) const {
  Lighting l;
  engine::Light* light = scene.FindObjectOfType<engine::Light>();
  // With no usable light the defaults of Lighting stand. One light is looked up, and the whole
  // view is lit by it.
  if (!light || !light->isActiveAndEnabled()) return l;
  Vec3 d = light->direction();
  // A zero-length direction cannot be normalised without giving NaN, so the default direction
  // stays.
  if (glm::dot(d, d) > 1e-8f) l.direction = glm::normalize(d);
  float intensity = std::isfinite(light->intensity) ? std::max(light->intensity, 0.0f) : 1.0f;
  l.color = Linear(light->color) * intensity;
  // std::clamp hands NaN straight through, so non-finite values are replaced before the clamping
  // below.
  auto finite = [](float v, float fallback) { return std::isfinite(v) ? v : fallback; };
  l.ambientSky = Linear(light->ambientColor);
  l.ambientGround = Linear(light->groundColor);
  l.rimColor = Linear(light->rimColor);
  l.rimStrength = std::clamp(finite(light->rimStrength, 0), 0.0f, 2.0f);
  l.shadowStrength = std::clamp(finite(light->shadowStrength, 0.7f), 0.0f, 1.0f);
  // FitShadow uses the softness as the wanted width of a shadow texel too, so a smaller value asks
  // for a larger map.
  l.shadowSoftness = std::clamp(finite(light->shadowSoftness, 0.03f), 0.005f, 1.0f);
  // The lower limit must not fall under the 256 that FitShadow clamps from: std::clamp is
  // undefined when its lower bound is above its upper one.
  l.shadowResolution = std::clamp(light->shadowResolution, 256, 2048);
  return l;
}

int ScenePass::MeshIndex(int kind, const View& view, const Vec3& centre, float radius) const {
  if (!HasLods(kind)) return kind * kLods;
  // Radius on screen in pixels: small round shapes need few facets.
  float depth = view.orthographic ? 1.0f : std::max(glm::dot(centre - view.position, view.forward), 0.1f);
  // In perspective projection[1][1] is the cotangent of half the field of view. At 45 degrees that
  // is 2.414, so a radius of 0.5 at depth 10 in a view 1080 high covers 0.5 * 2.414 * 540 / 10 =
  // 65 pixels and gets level 1. An orthographic size does not depend on depth, hence the 1 above;
  // the floor of 0.1 keeps objects at or behind the camera from dividing by zero.
  float pixels = radius * view.projection[1][1] * view.viewport.height * 0.5f / depth;
  int lod = pixels > 80 ? 0 : pixels > 28 ? 1 : 2;
  return kind * kLods + lod;
}

// The planes face inward and have unit normals, so a sphere is out once it lies wholly behind one
// of them. Near a corner of the view it may pass though it cannot be seen, which costs a draw but
// loses nothing. Gather must have set frustum_ for this view first.
bool ScenePass::Visible(const Vec3& c, float r) const {
  for (const Vec4& p : frustum_)
    if (glm::dot(Vec3(p), c) + p.w < -r) return false;
  return true;
}

// Tests against five planes: the light's side is left open because something between the light and
// the box can still throw its shadow in.
bool ScenePass::CastsIntoView(const Vec3& c, float r) {
  if (!shadow_.on) return false;
  for (const Vec4& p : shadow_.planes)
    if (glm::dot(Vec3(p), c) + p.w < -r) return false;
  // Accepting a sphere has a lasting effect: the box is stretched toward the light to hold it.
  // Call this only for objects that will really be put in casters_, and so after the cheaper
  // flags, as the callers do with &&.
  shadow_.lo.z = std::min(shadow_.lo.z, (shadow_.view * Vec4(c, 1)).z - r);
  return true;
}

// An object off screen may still be a caster, and one on screen may cast nothing, so the two lists
// are filled independently. Whether a transparent item casts is left to the caller.
void ScenePass::Place(const Item& item, bool inView, bool caster) {
  if (caster) casters_.push_back(item);
  if (inView) (item.transparent ? transparent_ : opaque_).push_back(item);
}

void ScenePass::AddRig(const engine::SceneObject& obj, const engine::CharacterRig* rig, engine::RigState& state,
                       engine::AnimationController* ctrl, float dt, const View& view, float rim) {
  float scale = rig ? rig->DrawScale() : 1.0f;
  float strideRate = rig ? rig->strideRate : 1.6f;
  // The pose moves on before the visibility test, so a character off screen keeps its stride and
  // what hangs on it keeps following.
  engine::AdvanceRig(state, engine::ReadRigInputs(ctrl), dt, strideRate);
  // What hangs on the body (hats) is gathered after this, so it follows this frame's pose.
  if (rig) rig->PlaceAnchors();
  Mat4 world = obj.transform().localToWorld() * glm::scale(Mat4(1), Vec3(scale));
  Vec3 feet = Vec3(world[3]);
  // The bounding sphere sits 0.9 up the character's own axis. At scale 1 it reaches from 0.85
  // below the feet to 2.65 above them, which leaves room for moving limbs.
  float height = 1.75f * MaxScale(world);
  const Vec3 middle = feet + Vec3(world[1]) * 0.9f;
  const bool inView = Visible(middle, height);
  const bool caster = (!rig || rig->castShadow) && CastsIntoView(middle, height);
  if (!inView && !caster) {
    stats_.culled++;
    return;
  }
  // When Pose gives no mesh, or there is no rig at all, the character is put together from
  // primitives below.
  if (const Mesh* figure = rig ? figures_.Pose(*rig, frame_) : nullptr) {
    Item item;
    item.kind = static_cast<int>(engine::PrimitiveMesh::Box);
    // Batches draw every instance with the first item's mesh, so each posed figure needs a number
    // nobody else has. The mask keeps the order non-negative, which puts the result at -1 or
    // lower, clear of primitives and model parts.
    item.mesh = -1 - static_cast<int>(rig->SceneOrder() & 0x3fffffff);  // a batch of its own
    item.gpu = figure;
    item.instance.model = world;
    item.instance.normal = NormalMatrix(world);
    item.instance.color = Vec4(1);
    item.instance.uvTransform = Vec4(1, 1, 0, 0);
    item.instance.emission = Vec4(0, 0, 0, rim);
    Place(item, inView, caster);
    if (inView) stats_.rigs++;
    return;
  }
  // One level of detail for the whole character, from its height on screen.
  const int rigLod = MeshIndex(static_cast<int>(engine::PrimitiveMesh::Sphere), view, feet, height * 0.25f) % kLods;
  static const engine::CharacterRig kDefaultLook;  // detached: only its colours are read
  const engine::CharacterRig& look = rig ? *rig : kDefaultLook;
  // The order here has to match the numbers of part.slot, which index this array below.
  const Vec4 colors[4] = {Vec4(Linear(look.bodyColor), look.bodyColor.a), Vec4(Linear(look.skinColor), look.skinColor.a),
                          Vec4(Linear(look.legColor), look.legColor.a), Vec4(Linear(look.eyeColor), look.eyeColor.a)};
  for (const engine::RigPart& part : engine::PoseRig(state)) {
    Item item;
    item.kind = static_cast<int>(part.mesh);
    item.mesh = item.kind * kLods + (HasLods(item.kind) ? rigLod : 0);
    item.instance.model = world * part.local;
    item.instance.normal = NormalMatrix(item.instance.model);
    item.instance.color = colors[static_cast<int>(part.slot)];
    // The first two numbers scale the texture coordinates and the last two shift them, so this
    // leaves them as they are.
    item.instance.uvTransform = Vec4(1, 1, 0, 0);
    item.instance.emission = Vec4(0, 0, 0, rim);
    item.transparent = item.instance.color.a < 0.999f;
    // A depth map knows no partial cover, so a see-through part would throw a full shadow; it is
    // kept out of the casters.
    Place(item, inView, caster && !item.transparent);
  }
  if (inView) stats_.rigs++;
}

// Besides filling the lists this advances every character's pose by dt, so running it twice for
// one step would make them move twice as fast.
void ScenePass::Gather(engine::Scene& scene, const View& view, float dt, const Lighting& light) {
  opaque_.clear();
  transparent_.clear();
  casters_.clear();
  CollectModels();
  figures_.Collect(frame_);
  // Frustum planes from the view-projection matrix (rows combined), normalised.
  const Mat4 m = glm::transpose(view.viewProjection);
  frustum_ = {m[3] + m[0], m[3] - m[0], m[3] + m[1], m[3] - m[1], m[3] + m[2], m[3] - m[2]};
  for (Vec4& p : frustum_) p /= std::max(glm::length(Vec3(p)), 1e-6f);

  // Characters first (explicit rigs, then controllers that have nothing else to show them):
  // posing a rig moves the anchors its hats hang on.
  for (engine::CharacterRig* rig : scene.FindObjectsOfType<engine::CharacterRig>()) {
    if (!rig->isActiveAndEnabled()) continue;
    AddRig(*rig->sceneObject(), rig, rig->rigState, rig->sceneObject()->GetComponentInParent<engine::AnimationController>(), dt, view,
           light.rimStrength);
  }
  for (engine::AnimationController* c : scene.FindObjectsOfType<engine::AnimationController>()) {
    if (!c->isActiveAndEnabled()) continue;
    const engine::SceneObject& obj = *c->sceneObject();
    if (obj.GetComponentInChildren<engine::CharacterRig>(true) || obj.GetComponentInChildren<engine::MeshRenderer>(true) ||
        obj.GetComponentInChildren<engine::SpriteRenderer>(true))
      continue;
    LooseRig& loose = looseRigs_[c->SceneOrder()];
    // The map is keyed by scene order, so an entry may have belonged to another controller.
    // Comparing the reference makes a newcomer start with a fresh pose instead of inheriting the
    // old one.
    if (loose.controller.Get() != c) loose = LooseRig{engine::Ref<engine::Component>(c), engine::RigState{}, 0};
    loose.seenFrame = frame_;
    AddRig(obj, nullptr, loose.state, c, dt, view, light.rimStrength);
  }
  for (auto it = looseRigs_.begin(); it != looseRigs_.end();) {
    // An entry goes when its controller is gone or was not seen for more than two frames: one last
    // seen in frame 10 is dropped in frame 13.
    if (!it->second.controller || it->second.seenFrame + 2 < frame_) it = looseRigs_.erase(it);
    else ++it;
  }

  // The segment from the followed target (at chest height) back toward the camera: what it
  // passes through is drawn see-through.
  const engine::Transform* keep = view.camera ? view.camera->seeThroughTarget.Get() : nullptr;
  const Vec3 keepAt = keep ? keep->position() + Vec3(0, kSeeThroughHeight, 0) : Vec3(0);
  const float keepDepth = glm::dot(keepAt - view.position, view.forward);
  auto hides = [&](const engine::SceneObject& obj, const Vec3& centre, const Vec3& ext) {
    // Something whose centre is level with the target or farther away than it cannot stand in
    // front of it.
    if (!keep || glm::dot(centre - view.position, view.forward) >= keepDepth) return false;
    // Walking up the parents spares the target itself and all that hangs under it, which would
    // otherwise fade as it surrounds the start of the line.
    for (const engine::Transform* t = &obj.transform(); t; t = t->parent())
      if (t == keep) return false;
    // Slab test of the ray from the target toward the camera against the box, grown by the
    // target's own girth.
    const Vec3 lo = centre - ext - Vec3(kSeeThroughRadius), hi = centre + ext + Vec3(kSeeThroughRadius);
    // In an orthographic view all lines of sight are parallel, so the ray runs straight back along
    // the view direction for a long fixed length instead of ending at the camera's position.
    const Vec3 dir = view.orthographic ? -view.forward : glm::normalize(view.position - keepAt);
    float t0 = 0, t1 = view.orthographic ? 1e4f : glm::length(view.position - keepAt);
    for (int a = 0; a < 3; ++a) {
      // A ray running along the slab never crosses its faces, and dividing would give huge or
      // undefined values. It is enough to ask whether the start lies between them.
      if (std::abs(dir[a]) < 1e-6f) {
        if (keepAt[a] < lo[a] || keepAt[a] > hi[a]) return false;
        continue;
      }
      float ta = (lo[a] - keepAt[a]) / dir[a], tb = (hi[a] - keepAt[a]) / dir[a];
      if (ta > tb) std::swap(ta, tb);
      // t0 is the latest entry and t1 the earliest exit so far. If one axis spans 2 to 3 along the
      // ray and another starts at 4, t0 becomes 4 and t1 is 3, so the ray misses the box.
      t0 = std::max(t0, ta);
      t1 = std::min(t1, tb);
      if (t0 > t1) return false;
    }
    return true;
  };

  for (engine::MeshRenderer* mr : scene.FindObjectsOfType<engine::MeshRenderer>()) {
    if (!mr->isActiveAndEnabled()) continue;
    const engine::SceneObject& obj = *mr->sceneObject();
    // Clamping keeps an out-of-range mesh value from indexing past meshExtent_ and meshRadius_.
    const int mesh = std::clamp(static_cast<int>(mr->mesh), 0, kMeshCount - 1);
    const Mat4 model = obj.transform().localToWorld();
    const Vec3 centre(model[3]);
    const Vec3 ext = WorldExtents(model, meshExtent_[static_cast<std::size_t>(mesh)]);
    const bool body = obj.GetComponentInParent<engine::Body>() != nullptr;
    const auto material = mr->sharedMaterial();
    const bool transparent = material && (material->transparent || material->color.a < 0.999f);
    // Floor pieces (planes, quads, flat slabs) only take shadows: in the shadow map they would
    // cost fill and throw nothing anyone sees.
    using P = engine::PrimitiveMesh;
    // A box of 10 by 0.2 by 10 has half extents 5, 0.1 and 5, and 0.1 is under 0.35 * 5 = 1.75, so
    // it counts as floor. World extents are used, so a thin wall standing upright does not.
    const bool floor = mesh == static_cast<int>(P::Plane) || mesh == static_cast<int>(P::Quad) ||
                       (mesh == static_cast<int>(P::Box) && ext.y < 0.35f * std::min(ext.x, ext.z));
    const bool casts = !transparent && (mr->castShadow || body || !floor);
    const bool character = obj.GetComponentInParent<engine::AnimationController>() != nullptr;
    const float rim = character ? light.rimStrength : 0.0f;
    // What belongs to no character and no body is expected to stay put, and DrawShadowMap keeps
    // its depth from frame to frame. Scenery that does move is still drawn right but costs a
    // redraw of that map.
    const bool scenery = !character && !body;
    const float radius = meshRadius_[static_cast<std::size_t>(mesh)] * MaxScale(model);
    // A null result covers both a renderer without a model and a model that gave nothing to draw;
    // either way the primitive below is used.
    if (const GpuModel* gm = mr->model ? ModelFor(mr->model, mr->modelNode) : nullptr) {
      AddModel(*gm, ModelMatrix(obj.transform(), mr->modelScale), material.get(), casts, rim, scenery);
      continue;
    }
    const bool inView = Visible(centre, radius);
    const bool caster = casts && CastsIntoView(centre, radius);
    if (!inView && !caster) {
      stats_.culled++;
      continue;
    }
    Item item;
    item.kind = mesh;
    item.scenery = scenery;
    item.mesh = MeshIndex(mesh, view, centre, radius);
    item.transparent = transparent;
    item.depth = glm::dot(centre - view.position, view.forward);
    item.instance.model = model;
    item.instance.normal = NormalMatrix(model);
    engine::Color c = material ? material->color : engine::Color{1, 1, 1, 1};
    // Whether it casts was settled above from the material alone, so a wall that turns see-through
    // for the camera keeps its shadow.
    if (hides(obj, centre, ext)) {
      c.a = std::min(c.a, kSeeThroughAlpha);
      item.transparent = true;
    }
    item.instance.color = Vec4(Linear(c), c.a);
    item.instance.uvTransform = Vec4(1, 1, 0, 0);
    item.instance.emission = Vec4(0, 0, 0, rim);
    if (material) {
      if (material->mainTexture)
        if (const GlTexture* t = textures_.Get(material->mainTexture, true)) item.texture = t->id();
      Vec2 s = material->mainTextureScale(), o = material->mainTextureOffset();
      // The material's scale and offset take the place of the neutral transform, with or without a
      // texture.
      item.instance.uvTransform = Vec4(s, o);
      if (material->emission) item.instance.emission = Vec4(Linear(material->emissionColor), rim);
    }
    Place(item, inView, caster);
  }

  // AddRig and AddModel leave the depth unset, so it is filled in here for all items before
  // DrawItems sorts by it. The copies in casters_ are sorted by mesh and do not need it.
  for (Item& i : opaque_) i.depth = glm::dot(Vec3(i.instance.model[3]) - view.position, view.forward);
  for (Item& i : transparent_) i.depth = glm::dot(Vec3(i.instance.model[3]) - view.position, view.forward);
}

const ScenePass::GpuModel* ScenePass::ModelFor(const std::shared_ptr<engine::Model>& model, const std::string& node) {
  const auto key = std::make_pair(static_cast<const engine::Model*>(model.get()), node);
  auto it = models_.find(key);
  // The key holds a bare address, which a new model may reuse after an old one is freed; comparing
  // the weak owner tells them apart. A failed build stays in the map as an empty part list, so a
  // missing node is logged once and not in every frame.
  if (it != models_.end() && it->second.owner.lock() == model) return it->second.parts.empty() ? nullptr : &it->second;
  GpuModel& gm = models_[key];
  gm = GpuModel{};
  gm.owner = model;
  const engine::ModelData* data = model->data();
  if (!data) return nullptr;
  // The chosen node's subtree, placed relative to that node.
  const int root = node.empty() ? -1 : data->FindNode(node);
  if (!node.empty() && root < 0) {
    engine::Log::Error("Model " + model->path + " has no node '" + node + "'; its object is drawn as its plain shape");
    return nullptr;
  }
  // Without a named node everything is inside. Otherwise one forward sweep marks the subtree,
  // which relies on parents coming before their children in the list. With root 2, node 3 under 2
  // is in, node 4 under 1 is out, and node 5 under 3 is in.
  std::vector<bool> inside(data->nodes.size(), root < 0);
  Mat4 base(1);
  if (root >= 0) {
    // Cancelling the chosen node's own placement puts that node at the object's origin, wherever
    // it stood in the model.
    base = glm::inverse(data->nodes[static_cast<std::size_t>(root)].world);
    for (std::size_t i = static_cast<std::size_t>(root); i < data->nodes.size(); ++i) {
      const int parent = data->nodes[i].parent;
      inside[i] = static_cast<int>(i) == root || (parent >= 0 && inside[static_cast<std::size_t>(parent)]);
    }
  }
  Vec3 lo(1e30f), hi(-1e30f);
  std::vector<Vertex> vertices;
  std::vector<unsigned> indices;
  std::vector<Vec4> colors;
  for (std::size_t n = 0; n < data->nodes.size(); ++n) {
    const engine::ModelNode& nd = data->nodes[n];
    if (nd.mesh < 0 || !inside[n]) continue;
    const Mat4 local = base * nd.world;
    for (const engine::ModelPrimitive& prim : data->meshes[static_cast<std::size_t>(nd.mesh)].primitives) {
      if (prim.vertices.empty() || prim.indices.empty()) continue;
      vertices.clear();
      colors.clear();
      for (const engine::ModelVertex& v : prim.vertices) {
        vertices.push_back({v.position, v.normal, v.uv});
        colors.push_back(Vec4(v.color.r, v.color.g, v.color.b, v.color.a));
      }
      indices.assign(prim.indices.begin(), prim.indices.end());
      GpuPart part;
      // The number serves as the batch key in AddModel, so copies of one model share a draw. It is
      // not reused: a reloaded model gets new numbers, and the caster keys in DrawShadowMap then
      // no longer match the old shadow map.
      part.id = nextPartId_++;
      part.mesh = std::make_unique<Mesh>();
      part.mesh->Upload(vertices, indices, &colors);
      part.local = local;
      part.normal = NormalMatrix(local);
      // The bounds are taken from every placed vertex, in the same space as part.local, so they
      // cover all parts together.
      for (const engine::ModelVertex& v : prim.vertices) {
        const Vec3 p(local * Vec4(v.position, 1));
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
      }
      if (prim.material >= 0) {
        const engine::ModelMaterial& mat = data->materials[static_cast<std::size_t>(prim.material)];
        part.color = Vec4(mat.baseColor.r, mat.baseColor.g, mat.baseColor.b, mat.baseColor.a);
        // The w marks the glow as present, and AddModel multiplies the colour by it.
        if (glm::dot(mat.emission, mat.emission) > 0) part.emission = Vec4(mat.emission, 1);
        part.texture = mat.baseTexture;
        part.transparent = mat.transparent || mat.baseColor.a < 0.999f;
        part.doubleSided = mat.doubleSided;
      }
      gm.parts.push_back(std::move(part));
    }
  }
  if (gm.parts.empty()) return nullptr;
  // Unlike a primitive's, a model's box need not sit on its origin, so AddModel transforms this
  // centre as a point.
  gm.centre = (lo + hi) * 0.5f;
  gm.extent = (hi - lo) * 0.5f;
  gm.radius = glm::length(gm.extent);
  return gm.parts.empty() ? nullptr : &gm;
}

void ScenePass::CollectModels() {
  // Once a second is plenty: a model only goes when content is reloaded.
  if (frame_ % 60 != 0) return;
  for (auto it = models_.begin(); it != models_.end();) {
    // The cache holds a weak reference, so it does not keep a model alive by itself. Erasing the
    // entry releases the meshes its parts own.
    if (it->second.owner.expired()) it = models_.erase(it);
    else ++it;
  }
}

void ScenePass::AddModel(const GpuModel& gm, const Mat4& world, const engine::Material* material, bool casts, float rim,
                         bool scenery) {
  const Vec3 centre = Vec3(world * Vec4(gm.centre, 1));
  // The model is tested once as a whole; after that every part is added, even one that happens to
  // lie off screen.
  const float radius = gm.radius * MaxScale(world);
  const bool inView = Visible(centre, radius);
  const bool caster = casts && CastsIntoView(centre, radius);
  if (!inView && !caster) {
    stats_.culled++;
    return;
  }
  // The renderer's own material fades the model (its alpha) and makes it glow; the colours are
  // the model's.
  const float alpha = material ? material->color.a : 1.0f;
  const Vec3 glow = material && material->emission ? Linear(material->emissionColor) : Vec3(0);
  const bool glows = material && material->emission;
  for (const GpuPart& part : gm.parts) {
    Item item;
    item.kind = static_cast<int>(engine::PrimitiveMesh::Box);
    // Starting past the primitives' numbers keeps a part from being batched with a primitive,
    // whose mesh is looked up in meshes_ instead.
    item.mesh = kMeshCount * kLods + part.id;
    item.gpu = part.mesh.get();
    item.scenery = scenery;
    item.doubleSided = part.doubleSided;
    item.instance.model = world * part.local;
    item.instance.normal = NormalMatrix(item.instance.model);
    // The two alphas multiply: a part at 0.8 under a material at 0.5 shows at 0.4.
    item.instance.color = Vec4(Vec3(part.color), part.color.a * alpha);
    item.instance.uvTransform = Vec4(1, 1, 0, 0);
    // A glowing renderer material replaces the part's own emission rather than adding to it.
    item.instance.emission = Vec4(glows ? glow : Vec3(part.emission) * part.emission.w, rim);
    if (part.texture)
      if (const GlTexture* t = textures_.Get(part.texture, true)) item.texture = t->id();
    item.transparent = part.transparent || alpha < 0.999f;
    // A model faded by its material stops casting along with its see-through parts.
    Place(item, inView, caster && !item.transparent);
  }
}

void ScenePass::FitShadow(const View& view, const Lighting& light) {
  // While this is false CastsIntoView accepts nothing, so every early return below means a view
  // without shadows.
  shadow_.on = false;
  if (!(light.shadowStrength > 0)) return;
  const Vec3 f = light.direction;
  // With a light pointing nearly straight up or down, the cross product with y would be close to
  // zero and could not be normalised, so z takes its place.
  const Vec3 up = std::fabs(f.y) < 0.99f ? Vec3(0, 1, 0) : Vec3(0, 0, 1);
  const Vec3 r = glm::normalize(glm::cross(up, f)), u = glm::cross(f, r);
  // The rows become the light's right, up and forward axes. It is a pure rotation with no shift,
  // so light-space positions of fixed points stay the same as the camera moves, which the snapping
  // below depends on.
  Mat4 lv(1);
  for (int i = 0; i < 3; ++i) {
    lv[i][0] = r[i];
    lv[i][1] = u[i];
    lv[i][2] = f[i];
  }
  // What the view shows between the floor and the ceiling heights: where each corner's line of
  // sight runs through that slab.
  const Mat4 inverse = glm::inverse(view.viewProjection);
  auto unproject = [&](float x, float y, float z) {
    const Vec4 w = inverse * Vec4(x, y, z, 1);
    return Vec3(w) / w.w;
  };
  Vec3 lo(1e30f), hi(-1e30f);
  bool any = false;
  for (float x : {-1.0f, 1.0f})
    for (float y : {-1.0f, 1.0f}) {
      const Vec3 a = unproject(x, y, -1);
      Vec3 b = unproject(x, y, 1);
      // Without this cut a camera looking toward the horizon would stretch the box out to the far
      // plane and leave each texel very wide.
      if (!view.orthographic && glm::length(b - a) > kShadowDistance) b = a + glm::normalize(b - a) * kShadowDistance;
      float t0 = 0, t1 = 1;
      const float dy = b.y - a.y;
      if (std::fabs(dy) < 1e-6f) {
        // A level line of sight crosses neither height, so it is either wholly within the slab or
        // not in it at all.
        if (a.y < kShadowFloor || a.y > kShadowCeiling) continue;
      } else {
        // For a line from height 10 down to -10, dy is -20: it meets the ceiling of 4 at t = 0.3
        // and the floor of -0.5 at t = 0.525, and just that stretch is kept.
        float ta = (kShadowFloor - a.y) / dy, tb = (kShadowCeiling - a.y) / dy;
        if (ta > tb) std::swap(ta, tb);
        t0 = std::max(t0, ta);
        t1 = std::min(t1, tb);
        if (t0 > t1) continue;
      }
      for (float t : {t0, t1}) {
        const Vec3 p = Vec3(lv * Vec4(a + (b - a) * t, 1));
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
        any = true;
      }
    }
  // No corner's line of sight passes through the slab, so there is nothing to fit the box to.
  if (!any) return;
  // Texels as wide as the soft edge (the filtered look-up blends over one), as many as the
  // light allows; whole texels in steps of a fixed size, so that as the view slides the map's
  // texels stay where they were on the ground and shadow edges do not crawl.
  const float margin = light.shadowSoftness + 0.25f;
  // A span of 20 with softness 0.03 has a margin of 0.28, so 20.56 is rounded up to 21. That asks
  // for 21 / 0.03 = 700 texels, which becomes 704, the next multiple of 64, if the light allows
  // it. The steps keep extent and size from changing with every small movement.
  const Vec2 extent = glm::ceil((Vec2(hi - lo) + 2 * margin) / 0.5f) * 0.5f;
  const float wanted = std::max(extent.x, extent.y) / std::max(light.shadowSoftness, 1e-3f);
  shadow_.size = std::clamp(static_cast<int>(std::ceil(wanted / 64.0f)) * 64, 256, light.shadowResolution);
  const Vec2 texel = extent / static_cast<float>(shadow_.size);
  // The corner snaps to whole texels, so a sliding view moves the map by full texels.
  const Vec2 start = glm::floor((Vec2(lo) - margin) / texel) * texel;
  shadow_.lo = Vec3(start, lo.z - margin);
  shadow_.hi = Vec3(start + extent, hi.z + margin);
  shadow_.view = lv;
  // Each plane faces inward with a unit normal, as CastsIntoView expects. There is none for the
  // near depth, the one side that may still move after this.
  shadow_.planes = {Vec4(r, -shadow_.lo.x), Vec4(-r, shadow_.hi.x), Vec4(u, -shadow_.lo.y), Vec4(-u, shadow_.hi.y), Vec4(-f, shadow_.hi.z)};
  shadow_.on = true;
}

void ScenePass::DrawShadowMap(const View& view) {
  if (!shadow_.on) return;
  if (casters_.empty()) {
    shadow_.on = false;  // nothing to darken: the plain shader is cheaper
    return;
  }
  // The depth range in whole metres, so a view that drifts a little keeps the same map.
  shadow_.lo.z = std::floor(shadow_.lo.z);
  shadow_.hi.z = std::ceil(shadow_.hi.z);
  const Vec3 lo = shadow_.lo, hi = shadow_.hi;
  Mat4 projection(1);
  // This maps the box onto -1..1. For x from -10 to 30 the scale is 2 / 40 = 0.05 and the shift
  // -20 / 40 = -0.5, so 30 lands on 1 and -10 on -1. Smaller depths lie nearer the light.
  projection[0][0] = 2 / (hi.x - lo.x);
  projection[1][1] = 2 / (hi.y - lo.y);
  projection[2][2] = 2 / (hi.z - lo.z);
  projection[3] = Vec4(-(hi.x + lo.x) / (hi.x - lo.x), -(hi.y + lo.y) / (hi.y - lo.y), -(hi.z + lo.z) / (hi.z - lo.z), 1);
  shadow_.viewProjection = projection * shadow_.view;
  // Shadow look-ups need texture coordinates and depth in 0..1, so the clip range is halved and
  // shifted by a half.
  shadow_.texture = glm::translate(Mat4(1), Vec3(0.5f)) * glm::scale(Mat4(1), Vec3(0.5f)) * shadow_.viewProjection;

  // Scenery first: it is drawn into a map of its own that lasts while none of it moves, and the
  // characters and what they carry are drawn over a copy of that each frame.
  std::stable_sort(casters_.begin(), casters_.end(), [](const Item& a, const Item& b) {
    if (a.scenery != b.scenery) return a.scenery;
    if (a.mesh != b.mesh) return a.mesh < b.mesh;
    return DoubleSided(a) < DoubleSided(b);
  });
  // A map drawn from the same light box with the same casters in the same places would come out
  // the same: a still park keeps the one it has.
  drawnCasters_.swap(casterKeys_);
  casterKeys_.clear();
  std::size_t scenery = 0;
  for (const Item& i : casters_) {
    casterKeys_.push_back({i.mesh, DoubleSided(i), i.instance.model});
    if (i.scenery) scenery++;
  }
  stats_.shadows += static_cast<int>(casters_.size());
  const bool sameBox = shadow_.viewProjection == drawnViewProjection_;
  // Returning here leaves the GL state untouched and shadowed_ pointing at the map that still
  // holds.
  if (sameBox && shadowed_ && shadowed_->width == shadow_.size && casterKeys_ == drawnCasters_) return;
  // Scenery comes first in casterKeys_, so its kept keys are compared with the front of that list.
  // The count is checked as well, or a removed or added piece could go unnoticed.
  const bool sceneryKept = sameBox && sceneryMap_.width == shadow_.size && sceneryKeys_.size() == scenery &&
                           std::equal(sceneryKeys_.begin(), sceneryKeys_.end(), casterKeys_.begin());
  drawnViewProjection_ = shadow_.viewProjection;
  instances_.clear();
  // All casters share one buffer in sorted order, and the draws below reach into it by offset, so
  // casters_ must not be reordered after this.
  for (const Item& i : casters_) instances_.push_back(i.instance);
  casterBuffer_.Fill(instances_.data(), instances_.size() * sizeof(MeshInstance));

  // Binding the maps replaces the target the caller was drawing to, so it is remembered and put
  // back at the end.
  GLint target = 0;
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &target);
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  // Back faces only: what the light sees of a closed shape is its far side, so the lit side
  // never meets its own depth (no speckles) and a foot on the floor still touches its shadow.
  // The light's picture may be mirrored against the camera's; the winding then flips.
  const bool unmirrored = (glm::determinant(shadow_.viewProjection) > 0) == (glm::determinant(view.viewProjection) > 0);
  glFrontFace(GL_CW);
  glCullFace(unmirrored ? GL_FRONT : GL_BACK);
  casterShader_.Use();
  casterShader_.Set("uLightViewProj", shadow_.viewProjection);
  // Draws the casters from `from` up to but not including `to`, one instanced call per run with
  // the same mesh and sidedness. Separate ranges keep a run from joining scenery and moving
  // things.
  auto draw = [&](std::size_t from, std::size_t to) {
    std::size_t start = from;
    while (start < to) {
      std::size_t end = start + 1;
      const Item& first = casters_[start];
      const bool ds = DoubleSided(first);
      while (end < to && casters_[end].mesh == first.mesh && DoubleSided(casters_[end]) == ds) ++end;
      // Flat quads and mirrored objects would lose the wrong faces to culling, so both sides are
      // drawn.
      if (ds) glDisable(GL_CULL_FACE);
      else glEnable(GL_CULL_FACE);
      const Mesh& drawn = first.gpu ? *first.gpu : meshes_[static_cast<std::size_t>(first.mesh)];
      drawn.DrawInstanced(casterBuffer_.id(), start * sizeof(MeshInstance), static_cast<int>(end - start));
      stats_.shadowDraws++;
      start = end;
    }
  };
  if (!sceneryKept) {
    sceneryMap_.Resize(shadow_.size, shadow_.size);
    sceneryMap_.Bind();
    glClear(GL_DEPTH_BUFFER_BIT);
    draw(0, scenery);
    sceneryKeys_.assign(casterKeys_.begin(), casterKeys_.begin() + static_cast<std::ptrdiff_t>(scenery));
  }
  // When nothing but scenery casts, its map is sampled directly and the copy is saved.
  shadowed_ = &sceneryMap_;
  if (scenery < casters_.size()) {
    // Both maps need the same size for the copy to cover the whole picture, and OpenGL accepts
    // only GL_NEAREST when it copies depth.
    shadowMap_.Resize(shadow_.size, shadow_.size);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, sceneryMap_.fbo());
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, shadowMap_.fbo());
    glBlitFramebuffer(0, 0, shadow_.size, shadow_.size, 0, 0, shadow_.size, shadow_.size, GL_DEPTH_BUFFER_BIT, GL_NEAREST);
    // There is no clear here: the scenery's copied depth has to stay for the moving casters to be
    // tested against.
    shadowMap_.Bind();
    draw(scenery, casters_.size());
    shadowed_ = &shadowMap_;
  }
  glCullFace(GL_BACK);
  glEnable(GL_CULL_FACE);
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(target));
}

void ScenePass::DrawSky(const View& view) {
  Vec3 top = Linear(view.background);
  // DrawItems mixes its fog colour with the same numbers, so distant meshes fade into this
  // horizon. Change both together.
  Vec3 horizon = glm::mix(top, Vec3(1.0f, 0.98f, 0.95f), 0.45f);
  // Below the horizon the sky is one colour: a clear gives it. Only a view that looks above
  // the horizon somewhere pays for the gradient.
  glEnable(GL_SCISSOR_TEST);
  glScissor(static_cast<GLint>(std::lround(view.viewport.x)), static_cast<GLint>(std::lround(view.viewport.y)),
            static_cast<GLsizei>(std::lround(view.viewport.width)), static_cast<GLsizei>(std::lround(view.viewport.height)));
  // Cleared to the stored form of the horizon's light (the square root of a quarter of it).
  glClearColor(std::sqrt(horizon.r * 0.25f), std::sqrt(horizon.g * 0.25f), std::sqrt(horizon.b * 0.25f), 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glDisable(GL_SCISSOR_TEST);
  const Mat4 inverse = glm::inverse(view.viewProjection);
  bool above = false;
  for (float x : {-1.0f, 1.0f})
    for (float y : {-1.0f, 1.0f}) {
      Vec4 far = inverse * Vec4(x, y, 1, 1);
      // Parallel lines of sight all share the view direction; in perspective each corner has its
      // own, from the camera to its far point. One that rises is enough to need the gradient.
      Vec3 dir = view.orthographic ? view.forward : Vec3(far) / far.w - view.position;
      if (dir.y > 0) above = true;
    }
  if (!above) return;
  // Depth test and culling are left off on return; Draw turns them on again before the meshes.
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_BLEND);
  skyShader_.Use();
  skyShader_.Set("uTop", top);
  skyShader_.Set("uHorizon", horizon);
  skyShader_.Set("uInverseViewProj", inverse);
  skyShader_.Set("uCameraPos", view.position);
  skyShader_.Set("uViewDir", view.forward);
  skyShader_.Set("uOrthographic", view.orthographic ? 1.0f : 0.0f);
  fullscreen_.Draw();
}

bool ScenePass::DoubleSided(const Item& i) {
  // Quads are flat and may be seen from behind, and a mirrored object has its winding reversed, so
  // back-face culling would remove what should show. The answer is part of both batching and the
  // shadow map's caster keys.
  return i.doubleSided || i.kind == static_cast<int>(engine::PrimitiveMesh::Quad) || Mirrored(i.instance.model);
}

void ScenePass::DrawItems(std::vector<Item>& items, const View& view, const Lighting& light, bool transparent) {
  if (items.empty()) return;
  auto doubleSided = [](const Item& i) { return DoubleSided(i); };
  if (transparent) {
    // Blending needs far things drawn before near ones, so batches form just where neighbours
    // happen to match. Being stable, the sort keeps items of equal depth from swapping between
    // frames.
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.depth > b.depth; });
  } else {
    // Mesh, texture and sidedness come first because the batching loop below merges only direct
    // neighbours that agree in all three.
    std::sort(items.begin(), items.end(), [&](const Item& a, const Item& b) {
      if (a.mesh != b.mesh) return a.mesh < b.mesh;
      if (a.texture != b.texture) return a.texture < b.texture;
      bool da = doubleSided(a), db = doubleSided(b);
      if (da != db) return db;
      return a.depth < b.depth;  // near first inside a batch: the depth test rejects more
    });
  }
  instances_.clear();
  instances_.reserve(items.size());
  for (const Item& i : items) instances_.push_back(i.instance);
  instanceBuffer_.Fill(instances_.data(), instances_.size() * sizeof(MeshInstance));

  const bool fog = !view.orthographic;
  int current = -1;
  // Uniforms stay with their program, so each variant gets them once per call. The array is local,
  // so the next call, perhaps for another view, sets them again.
  std::array<bool, shaders::kMeshVariants> prepared{};
  auto use = [&](int variant) {
    if (variant == current) return;
    std::string error;
    Shader* shader = MeshShader(variant, error);
    if (!shader) {
      engine::Log::Error("Renderer: " + error);
      // Init made sure variant 0 exists, so a variant that does not build still draws, just
      // without its texture, fog or shadow.
      shader = MeshShader(0, error);
      variant = 0;
      if (!shader) return;
    }
    current = variant;
    shader->Use();
    if (prepared[static_cast<std::size_t>(variant)]) return;
    prepared[static_cast<std::size_t>(variant)] = true;
    shader->Set("uViewProj", view.viewProjection);
    shader->Set("uLightDir", light.direction);
    shader->Set("uLightColor", light.color);
    shader->Set("uAmbientSky", light.ambientSky);
    shader->Set("uAmbientGround", light.ambientGround);
    shader->Set("uRimColor", light.rimColor);
    shader->Set("uCameraPos", view.position);
    shader->Set("uViewDir", view.forward);
    shader->Set("uOrthographic", view.orthographic ? 1.0f : 0.0f);
    if (variant & shaders::kMeshFog) shader->Set("uFogColor", glm::mix(Linear(view.background), Vec3(1.0f, 0.98f, 0.95f), 0.45f));
    shader->Set("uFogStart", 22.0f);
    shader->Set("uFogDensity", 0.03f);
    if (variant & shaders::kMeshTextured) shader->Set("uTexture", 0);
    if (variant & shaders::kMeshShadow) {
      shader->Set("uShadowMatrix", shadow_.texture);
      // Unit 1 holds the shadow map for the whole loop, as the batches rebind only unit 0.
      shader->Set("uShadowMap", 1);
      shader->Set("uShadowStrength", light.shadowStrength);
    }
  };
  if (shadow_.on && shadowed_) {
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadowed_->texture());
  }
  if (transparent) {
    glEnable(GL_BLEND);
    // Alpha has its own factors so that drawing over a solid target leaves it solid: 0.5 over 1
    // gives 0.5 + 1 * 0.5 = 1, where the colour's factors would give 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // Depth is still tested, so solid things hide transparent ones, but it is not written, so
    // transparent ones do not cut each other out.
    glDepthMask(GL_FALSE);
  }
  std::size_t start = 0;
  while (start < items.size()) {
    std::size_t end = start + 1;
    const bool ds = doubleSided(items[start]);
    while (end < items.size() && items[end].mesh == items[start].mesh && items[end].texture == items[start].texture &&
           doubleSided(items[end]) == ds)
      ++end;
    if (ds) glDisable(GL_CULL_FACE);
    else glEnable(GL_CULL_FACE);
    use((items[start].texture ? shaders::kMeshTextured : 0) | (fog ? shaders::kMeshFog : 0) | (shadow_.on && shadowed_ ? shaders::kMeshShadow : 0));
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, items[start].texture);
    // The first item's mesh serves the whole run. Items with a mesh of their own have numbers
    // outside meshes_, so gpu has to be checked first.
    const Mesh& drawn = items[start].gpu ? *items[start].gpu : meshes_[static_cast<std::size_t>(items[start].mesh)];
    drawn.DrawInstanced(instanceBuffer_.id(), start * sizeof(MeshInstance),
                                                                       static_cast<int>(end - start));
    stats_.meshDraws++;
    start = end;
  }
  stats_.meshes += static_cast<int>(items.size());
  glEnable(GL_CULL_FACE);
  if (transparent) {
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
  }
}

void ScenePass::DrawOverlays(engine::Scene& scene, const View& view, const std::vector<engine::UiDrawItem>& ui) {
  // Sprites, world labels and world canvases blend over the scene, far ones first.
  struct Entry {
    float depth;
    int order;
    // At most one of these two is set. With both null the entry is a world canvas, given as a run
    // of items in `ui`.
    const engine::SpriteRenderer* sprite;
    const engine::WorldLabel* label;
    std::size_t first, count;  // world canvas items
  };
  std::vector<Entry> entries;
  std::vector<std::pair<const engine::WorldLabel*, Mat4>> overScene;
  const std::vector<engine::Rect> panels = engine::UiSystem::PanelRects(scene);
  for (engine::SpriteRenderer* s : scene.FindObjectsOfType<engine::SpriteRenderer>()) {
    if (!s->isActiveAndEnabled() || !s->sprite || !(s->color.a > 0.001f)) continue;
    Vec3 p = s->transform()->position();
    entries.push_back({glm::dot(p - view.position, view.forward), s->sortingOrder, s, nullptr, 0, 0});
  }
  for (engine::WorldLabel* l : scene.FindObjectsOfType<engine::WorldLabel>()) {
    if (!l->isActiveAndEnabled() || l->text.empty()) continue;
    Vec3 p = l->WorldPosition();
    // Allowing a full font size in width for each character, and at least 1, makes a generous
    // sphere, so a label is not dropped while part of it may show.
    if (!Visible(p, std::max(1.0f, l->fontSize * l->worldScale * static_cast<float>(l->text.size())))) continue;
    entries.push_back({glm::dot(p - view.position, view.forward), 0, nullptr, l, 0, 0});
  }
  // Items of one canvas have to stand next to each other in `ui`, since each run becomes one entry
  // with one depth. Runs of canvases that are not in world space are passed over.
  for (std::size_t i = 0; i < ui.size();) {
    const engine::Canvas* root = ui[i].rootCanvas;
    std::size_t j = i;
    while (j < ui.size() && ui[j].rootCanvas == root) ++j;
    if (root && root->renderMode == engine::CanvasRenderMode::WorldSpace) {
      Vec3 p = root->transform()->position();
      entries.push_back({glm::dot(p - view.position, view.forward), root->sortingOrder, nullptr, nullptr, i, j - i});
    }
    i = j;
  }
  if (entries.empty()) return;
  // At equal depth the lower order is drawn first, so the higher one ends up on top.
  std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    if (a.depth != b.depth) return a.depth > b.depth;
    return a.order < b.order;
  });

  quads_.Begin(view.viewProjection, true);
  quads_.SetTexture(textures_.White().id());
  for (const Entry& e : entries) {
    if (e.sprite) {
      const engine::SpriteRenderer& s = *e.sprite;
      const GlTexture* tex = s.sprite->texture ? textures_.Get(s.sprite->texture, false) : nullptr;
      if (!tex) continue;
      // The clip stays set between calls, so one left by a canvas item drawn earlier has to be
      // lifted.
      quads_.SetClip(std::nullopt);
      quads_.SetTexture(tex->id());
      engine::Bounds b = s.localBounds();
      Mat4 m = s.transform()->localToWorld();
      Vec2 lo(b.min), hi(b.max);
      Vec3 p[4] = {Vec3(m * Vec4(lo.x, lo.y, 0, 1)), Vec3(m * Vec4(hi.x, lo.y, 0, 1)), Vec3(m * Vec4(hi.x, hi.y, 0, 1)),
                   Vec3(m * Vec4(lo.x, hi.y, 0, 1))};
      Vec4 r = s.sprite->rect;
      float tw = static_cast<float>(tex->width), th = static_cast<float>(tex->height);
      // A rectangle without a size stands for the whole texture.
      if (!(r.z > 0) || !(r.w > 0)) r = Vec4(0, 0, tw, th);
      // The rectangle is in texels, with y counted from the texture's top. In a texture 256 wide,
      // x = 64 and width 32 give u from 0.25 to 0.375. Flipping just swaps the ends.
      float u0 = r.x / tw, u1 = (r.x + r.z) / tw, vTop = r.y / th, vBottom = (r.y + r.w) / th;
      if (s.flipX) std::swap(u0, u1);
      if (s.flipY) std::swap(vTop, vBottom);
      // Corners and texture coordinates both go from lower left to lower right, upper right and
      // upper left; the two lists must keep the same order.
      Vec2 uv[4] = {{u0, vBottom}, {u1, vBottom}, {u1, vTop}, {u0, vTop}};
      quads_.Quad(p, uv, PackColor(s.color));
    } else if (e.label) {
      const engine::WorldLabel& l = *e.label;
      quads_.SetClip(std::nullopt);
      const TextStyle style = LabelStyle(l);
      const engine::TextLayout& layout = l.Layout();
      const std::optional<Mat4> at = PlaceLabel(l, layout, view, panels);
      if (!at) continue;
      if (l.overScene) {
        // These labels wait for a batch without depth test. Their matrix is kept, so they are not
        // placed a second time, and they stay in far-to-near order.
        overScene.emplace_back(&l, *at);
        continue;
      }
      canvas_.AppendText(quads_, l, layout, *at, style);
      stats_.worldLabels++;
    } else {
      for (std::size_t k = e.first; k < e.first + e.count; ++k) {
        const engine::UiDrawItem& item = ui[k];
        quads_.SetClip(item.clipped ? std::optional<engine::Rect>(item.clip) : std::nullopt);
        canvas_.Append(quads_, item);
      }
    }
  }
  // The upload comes after the text has been appended and before End, which draws with the atlas.
  font_.Upload();
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  quads_.End(font_.atlas().id());
  if (!overScene.empty()) {
    quads_.Begin(view.viewProjection, true);
    quads_.SetTexture(textures_.White().id());
    quads_.SetClip(std::nullopt);
    for (const auto& [label, at] : overScene) {
      canvas_.AppendText(quads_, *label, label->Layout(), at, LabelStyle(*label));
      stats_.worldLabels++;
    }
    font_.Upload();
    // With the depth test off these labels show even where the scene stands in front of them.
    glDisable(GL_DEPTH_TEST);
    quads_.End(font_.atlas().id());
    glEnable(GL_DEPTH_TEST);
  }
  glEnable(GL_CULL_FACE);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
}

void ScenePass::Draw(engine::Scene& scene, const View& view, float dt, const std::vector<engine::UiDrawItem>& ui) {
  // This counts calls, not screen refreshes: two views drawn per refresh raise it by two, and the
  // caches that age by it age as much faster.
  frame_++;
  const Lighting light = ReadLight(scene);
  GLint x = static_cast<GLint>(std::lround(view.viewport.x)), y = static_cast<GLint>(std::lround(view.viewport.y));
  GLsizei w = static_cast<GLsizei>(std::lround(view.viewport.width)), h = static_cast<GLsizei>(std::lround(view.viewport.height));
  // An empty view returns before Gather, so characters do not advance their poses here either.
  if (w <= 0 || h <= 0) return;
  glViewport(x, y, w, h);
  glEnable(GL_SCISSOR_TEST);
  glScissor(x, y, w, h);
  // glClear leaves the depth buffer alone while depth writes are off, so they are turned on first.
  glDepthMask(GL_TRUE);
  glClear(GL_DEPTH_BUFFER_BIT);
  glDisable(GL_SCISSOR_TEST);

  // The sky first, without a depth test: on a software rasteriser a depth test costs more
  // than the sky's own few instructions.
  timer_.Begin(Pass::Sky);
  DrawSky(view);
  FitShadow(view, light);
  Gather(scene, view, dt, light);
  timer_.Begin(Pass::Shadows);
  DrawShadowMap(view);
  // The shadow maps are drawn at a size of their own, so the view's viewport is set again.
  glViewport(x, y, w, h);
  timer_.Begin(Pass::Meshes);
  glEnable(GL_DEPTH_TEST);
  // DrawShadowMap may have left GL_LESS and its own culling set, so the state for the meshes is
  // set in full here.
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_CULL_FACE);
  glFrontFace(GL_CW);  // scene space is left-handed: x right, y up, z forward
  glCullFace(GL_BACK);
  // Solid meshes come first so that their depth is in place when the transparent ones are tested
  // against it.
  DrawItems(opaque_, view, light, false);
  DrawItems(transparent_, view, light, true);
  if (transparentDraw_) {
    glDepthMask(GL_FALSE);
    transparentDraw_(view);
    // The hook may change state while it draws, so what the steps after it count on is set again.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glEnable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
  }
  timer_.Begin(Pass::WorldText);
  DrawOverlays(scene, view, ui);
  // The caller gets culling and depth test back switched off.
  glDisable(GL_CULL_FACE);
  glDisable(GL_DEPTH_TEST);
}

}  // namespace client
