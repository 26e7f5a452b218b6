#pragma once
#include <string>
#include <vector>

#include "client/gl.hpp"
#include "client/quad_batch.hpp"
#include "client/scene_pass.hpp"

namespace engine {
class Scene;
class ParticleSystem;
}  // namespace engine

namespace client {

// The scene's particles as camera-facing quads over the lit scene, in linear light: covering
// particles sorted far to near, then light-adding ones (order-free) on top. They test depth
// but write none, so they never hide one another.
class ParticlePass {
 public:
  bool Init(std::string& error);
  // Moves every enabled system of `scene` by `dt`; once a frame, before the views draw.
  void Simulate(engine::Scene& scene, float dt);
  // Draws what Simulate left into `view` of the bound target.
  void Draw(const View& view);
  int particles() const { return drawn_; }

 private:
  struct Sprite {
    engine::Vec3 position;
    float size, angle, depth;
    engine::Color color;
    bool round;
  };
  void Emit(const std::vector<Sprite>& sprites, const View& view);

  QuadBatch quads_;
  GlTexture disc_, square_;
  std::vector<engine::ParticleSystem*> systems_;
  std::vector<Sprite> covering_, adding_;
  int drawn_ = 0;
};

}  // namespace client
