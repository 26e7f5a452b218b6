#pragma once
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "client/canvas_drawer.hpp"
#include "client/figure_draw.hpp"
#include "client/gl.hpp"
#include "client/pass_timer.hpp"
#include "client/quad_batch.hpp"
#include "engine/core/rect.hpp"
#include "engine/render/character_rig.hpp"
#include "engine/render/mesh_renderer.hpp"

namespace engine {
class Scene;
class Camera;
class Light;
}  // namespace engine

namespace client {

// What one camera sees.
struct View {
  engine::Mat4 view{1}, projection{1}, viewProjection{1};
  engine::Vec3 position{0};
  engine::Vec3 forward{0, 0, 1};
  engine::Rect viewport;  // framebuffer pixels
  engine::Color background{0.62f, 0.80f, 0.95f, 1};
  bool orthographic = false;
  const engine::Camera* camera = nullptr;  // null for the stand-in view of a scene without one
};

// Builds the view of `camera`, or a view over the origin when there is none.
View MakeView(const engine::Camera* camera, int width, int height);

struct ScenePassStats {
  int meshes = 0;       // mesh instances drawn (rig parts included)
  int meshDraws = 0;    // instanced draw calls
  int culled = 0;
  int shadows = 0;      // instances in the shadow map
  int shadowDraws = 0;  // draw calls made for it this frame (none while it is still up to date)
  int rigs = 0;
  int worldLabels = 0;
};

// The 3D part of a frame, drawn in linear light into the scene target: the shadow map from the
// scene's light, sky, lit meshes (instanced by mesh and texture), character rigs, then sprites,
// world labels and world-space canvases.
class ScenePass {
 public:
  ScenePass(CanvasDrawer& canvas, TextureCache& textures, Font& font, QuadBatch& quads, PassTimer& timer)
      : canvas_(canvas), textures_(textures), font_(font), quads_(quads), timer_(timer) {}
  bool Init(std::string& error);
  // `ui`: this frame's canvas draw list; the items of world-space canvases are drawn here.
  // `dt` moves the characters' poses on: the first view of a frame gets the frame's time, the
  // others none, so a second camera does not speed them up.
  void Draw(engine::Scene& scene, const View& view, float dt, const std::vector<engine::UiDrawItem>& ui);
  // Drawn after the transparent meshes, into the scene target in its encoded linear light, with
  // the depth test on, depth writes off and blending left to the drawer: where billboards such
  // as particles go. Empty: nothing is drawn there.
  using TransparentDraw = std::function<void(const View& view)>;
  void SetTransparentDraw(TransparentDraw draw) { transparentDraw_ = std::move(draw); }
  const ScenePassStats& stats() const { return stats_; }
  void ResetStats() { stats_ = ScenePassStats{}; }

 private:
  static constexpr int kLods = 3;
  struct Item {
    int kind = 0;  // engine::PrimitiveMesh
    int mesh = 0;  // index into meshes_: kind and level of detail
    GLuint texture = 0;
    bool transparent = false;
    bool doubleSided = false;
    bool inView = true;
    bool scenery = false;  // not a character nor anything bodies move
    float depth = 0;
    const Mesh* gpu = nullptr;  // a model's part; null for the primitive `mesh` names
    MeshInstance instance;
  };
  // A model's parts on the GPU, made the first time it is drawn and dropped once nobody holds
  // the model any more.
  struct GpuPart {
    int id = 0;  // batches draws of the same part
    std::unique_ptr<Mesh> mesh;
    engine::Mat4 local{1};
    glm::mat3 normal{1};
    engine::Vec4 color{1};
    engine::Vec4 emission{0};
    std::shared_ptr<engine::Texture> texture;
    bool transparent = false, doubleSided = false;
  };
  struct GpuModel {
    std::weak_ptr<engine::Model> owner;
    std::vector<GpuPart> parts;
    engine::Vec3 centre{0}, extent{0};  // of the model's box, in model space
    float radius = 0;
  };
  // Null while the model cannot be drawn (its primitive stands in).
  const GpuModel* ModelFor(const std::shared_ptr<engine::Model>& model, const std::string& node);
  void CollectModels();
  // `casts`: whether the model's opaque parts throw shadows; `rim`: the rim light it gets;
  // `scenery`: it belongs to no character nor body.
  void AddModel(const GpuModel& model, const engine::Mat4& world, const engine::Material* material, bool casts, float rim,
                bool scenery);
  struct Lighting {
    engine::Vec3 direction{-0.35f, -0.85f, 0.4f};
    engine::Vec3 color{1, 0.92f, 0.82f};
    engine::Vec3 ambientSky{0.32f, 0.36f, 0.44f};
    engine::Vec3 ambientGround{0.22f, 0.2f, 0.18f};
    engine::Vec3 rimColor{0};
    float rimStrength = 0;
    float shadowStrength = 0;  // no light in the scene: no shadows
    float shadowSoftness = 0.03f;
    int shadowResolution = 1024;
  };
  // Where the shadow map lies this frame: the light's box around what the view shows, open
  // toward the light so that what stands outside the view still casts into it.
  struct ShadowVolume {
    bool on = false;
    int size = 0;                        // texels along each side of the map
    engine::Mat4 view{1};                // world to light space: x, y across the beam, z along it
    engine::Vec3 lo{0}, hi{0};           // the box in light space; lo.z moves toward the light for casters
    std::array<engine::Vec4, 5> planes{};  // world planes of the box but its near side
    engine::Mat4 viewProjection{1}, texture{1};
  };

  Lighting ReadLight(engine::Scene& scene) const;
  void Gather(engine::Scene& scene, const View& view, float dt, const Lighting& light);
  void AddRig(const engine::SceneObject& obj, const engine::CharacterRig* rig, engine::RigState& state,
              engine::AnimationController* ctrl, float dt, const View& view, float rim);
  void Place(const Item& item, bool inView, bool caster);
  bool Visible(const engine::Vec3& centre, float radius) const;
  // Whether a sphere can throw a shadow into the view; widens the light's depth range to hold it.
  bool CastsIntoView(const engine::Vec3& centre, float radius);
  void FitShadow(const View& view, const Lighting& light);
  void DrawShadowMap(const View& view);
  void DrawSky(const View& view);
  static bool DoubleSided(const Item& item);
  void DrawItems(std::vector<Item>& items, const View& view, const Lighting& light, bool transparent);
  void DrawOverlays(engine::Scene& scene, const View& view, const std::vector<engine::UiDrawItem>& ui);

  CanvasDrawer& canvas_;
  TextureCache& textures_;
  Font& font_;
  QuadBatch& quads_;
  PassTimer& timer_;
  int MeshIndex(int kind, const View& view, const engine::Vec3& centre, float radius) const;
  std::array<Mesh, 6 * kLods> meshes_;
  std::array<float, 6> meshRadius_{};
  std::array<engine::Vec3, 6> meshExtent_{};
  // The lit mesh shader in its variants (shaders::MeshVariant bits).
  Shader* MeshShader(int variant, std::string& error);
  std::array<std::unique_ptr<Shader>, 8> meshShaders_;
  Shader skyShader_, casterShader_;
  FullscreenTriangle fullscreen_;
  StreamBuffer instanceBuffer_, casterBuffer_;
  // The scenery's shadows, and those with the moving casters over them; `shadowed_` is the one
  // this frame samples.
  DepthTarget sceneryMap_, shadowMap_;
  const DepthTarget* shadowed_ = nullptr;
  ShadowVolume shadow_;
  // What the shadow map holds now, to know when it must be drawn again.
  struct CasterKey {
    int mesh = 0;
    bool doubleSided = false;
    engine::Mat4 model{1};
    bool operator==(const CasterKey&) const = default;
  };
  std::vector<CasterKey> casterKeys_, drawnCasters_, sceneryKeys_;
  engine::Mat4 drawnViewProjection_{0};
  std::array<engine::Vec4, 6> frustum_{};

  std::map<std::pair<const engine::Model*, std::string>, GpuModel> models_;
  int nextPartId_ = 0;

  std::vector<Item> opaque_, transparent_, casters_;
  std::vector<MeshInstance> instances_;
  // Poses of rigs that have no CharacterRig component to keep them, by controller.
  struct LooseRig {
    engine::Ref<engine::Component> controller;
    engine::RigState state;
    std::uint64_t seenFrame = 0;
  };
  std::unordered_map<std::uint64_t, LooseRig> looseRigs_;
  FigureDraw figures_;
  std::uint64_t frame_ = 0;
  ScenePassStats stats_;
  TransparentDraw transparentDraw_;
};

}  // namespace client
