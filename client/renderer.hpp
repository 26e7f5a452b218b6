#pragma once
#include <memory>
#include <string>
#include <vector>

namespace engine {
class Scene;
}

namespace client {

// Draws the engine's scene data: meshes, sprites, world labels, the UI canvas and the camera's
// post-processing look.
class Renderer {
 public:
  Renderer();
  ~Renderer();
  bool Init(const std::string& contentDir, std::string& error);
  void Draw(engine::Scene& scene, int width, int height);
  // The last drawn frame as RGBA rows from the top.
  std::vector<unsigned char> ReadPixels(int width, int height) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace client
