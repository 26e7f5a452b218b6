/*
 * Moves the scene's particle systems and draws their particles as textured quads that face the
 * camera. Simulate collects the systems and advances them; Draw turns their particles into
 * sprites, sorted into a covering and an additive list, and Emit builds the quads for each list
 * under its own blend mode. Init must have succeeded before anything is drawn, since it creates
 * the batch and both textures.
 */
#include "client/particle_pass.hpp"

#include <algorithm>
#include <cmath>

#include "engine/render/particles.hpp"
#include "engine/scene/scene.hpp"

namespace client {
using engine::Vec2;
using engine::Vec3;

namespace {

// White with a soft round edge, so a quad reads as a dot of light or a puff of dust.
std::vector<unsigned char> SoftDisc(int size) {
  // Every channel starts at 255 and only alpha is changed below, so the faded edge stays white and
  // brings in no dark fringe.
  std::vector<unsigned char> px(static_cast<std::size_t>(size * size) * 4, 255);
  const float r = static_cast<float>(size) * 0.5f;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const float dx = (static_cast<float>(x) + 0.5f - r) / r, dy = (static_cast<float>(y) + 0.5f - r) / r;
      const float d = std::sqrt(dx * dx + dy * dy);
      const float a = std::clamp(1.0f - d, 0.0f, 1.0f);
      // The square root keeps the disc fuller than a straight fade: halfway out a is 0.5, which
      // gives alpha 180 instead of 128. Corners lie beyond distance 1 and clamp to 0.
      px[static_cast<std::size_t>(y * size + x) * 4 + 3] = static_cast<unsigned char>(std::lround(std::sqrt(a) * 255));
    }
  return px;
}

}  // namespace

bool ParticlePass::Init(std::string& error) {
  if (!quads_.Init(error)) return false;
  const std::vector<unsigned char> disc = SoftDisc(32);
  disc_.Upload(32, 32, disc.data(), true, false);
  const std::vector<unsigned char> white(4 * 4 * 4, 255);
  square_.Upload(4, 4, white.data(), false, false);
  return true;
}

void ParticlePass::Simulate(engine::Scene& scene, float dt) {
  // Draw follows these raw pointers, so the systems must stay alive until the last Draw before the
  // next Simulate.
  systems_ = engine::ParticleSystem::InScene(scene);
  for (engine::ParticleSystem* s : systems_) s->Simulate(dt);
}

void ParticlePass::Draw(const View& view) {
  drawn_ = 0;
  covering_.clear();
  adding_.clear();
  for (const engine::ParticleSystem* s : systems_) {
    const engine::ParticleEffect* e = s->effect.get();
    if (!e) continue;
    std::vector<Sprite>& out = e->additive ? adding_ : covering_;
    for (const engine::Particle& p : s->particles()) {
      // A particle with no lifetime counts as being at its end, which also avoids dividing by
      // zero.
      const float t = p.life > 0 ? std::clamp(p.age / p.life, 0.0f, 1.0f) : 1.0f;
      const float size = e->SizeAt(t);
      engine::Color c = e->ColorAt(t);
      c = engine::Color{c.r * p.tint.r, c.g * p.tint.g, c.b * p.tint.b, c.a * p.tint.a};
      if (size <= 0 || c.a <= 0) continue;
      // Depth is the distance along the view direction. The orthographic case leaves out the
      // camera position, which would shift every depth equally and not change the order.
      const float depth = view.orthographic ? glm::dot(p.position, view.forward) : glm::dot(p.position - view.position, view.forward);
      if (!view.orthographic && depth <= 0) continue;
      out.push_back({p.position, size, p.angle, depth, c, e->round});
    }
  }
  if (covering_.empty() && adding_.empty()) return;
  glViewport(static_cast<GLint>(std::lround(view.viewport.x)), static_cast<GLint>(std::lround(view.viewport.y)),
             static_cast<GLsizei>(std::lround(view.viewport.width)), static_cast<GLsizei>(std::lround(view.viewport.height)));
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  std::sort(covering_.begin(), covering_.end(), [](const Sprite& a, const Sprite& b) { return a.depth > b.depth; });
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  Emit(covering_, view);
  // The zero and one factors for alpha keep the target's alpha as it was while the colour adds up.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
  Emit(adding_, view);
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
  glDisable(GL_DEPTH_TEST);
  drawn_ = static_cast<int>(covering_.size() + adding_.size());
}

void ParticlePass::Emit(const std::vector<Sprite>& sprites, const View& view) {
  if (sprites.empty()) return;
  // glm stores columns, so view[0][0], view[1][0], view[2][0] is the first row of the view matrix:
  // the camera's right axis in world space. The second row is its up axis.
  const Vec3 right = glm::normalize(Vec3(view.view[0][0], view.view[1][0], view.view[2][0]));
  const Vec3 up = glm::normalize(Vec3(view.view[0][1], view.view[1][1], view.view[2][1]));
  static const Vec2 kUv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  quads_.Begin(view.viewProjection, true);
  GLuint bound = 0;
  for (const Sprite& s : sprites) {
    const GLuint tex = s.round ? disc_.id() : square_.id();
    // Switches texture only when the sprite's shape differs from the last one.
    if (tex != bound) {
      quads_.SetTexture(tex);
      bound = tex;
    }
    const float a = s.angle * engine::kDeg2Rad, h = s.size * 0.5f;
    // Turns the quad within the camera plane: at 90 degrees ax becomes up * h and ay becomes
    // -right * h. The corners below run in the same order as kUv.
    const Vec3 ax = (right * std::cos(a) + up * std::sin(a)) * h;
    const Vec3 ay = (up * std::cos(a) - right * std::sin(a)) * h;
    const Vec3 p[4] = {s.position - ax - ay, s.position + ax - ay, s.position + ax + ay, s.position - ax + ay};
    quads_.Quad(p, kUv, PackColor(s.color));
  }
  quads_.End(0);
}

}  // namespace client
