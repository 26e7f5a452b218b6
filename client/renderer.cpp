#include "client/renderer.hpp"

#include "client/gl.hpp"
#include "engine/scene/scene.hpp"

namespace client {

struct Renderer::Impl {};

Renderer::Renderer() : impl_(std::make_unique<Impl>()) {}
Renderer::~Renderer() = default;

bool Renderer::Init(const std::string&, std::string&) { return true; }

void Renderer::Draw(engine::Scene&, int width, int height) {
  glViewport(0, 0, width, height);
  glClearColor(0.55f, 0.75f, 0.95f, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

std::vector<unsigned char> Renderer::ReadPixels(int width, int height) const {
  std::vector<unsigned char> px(static_cast<std::size_t>(width) * height * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
  // GL rows start at the bottom.
  std::vector<unsigned char> flipped(px.size());
  std::size_t row = static_cast<std::size_t>(width) * 4;
  for (int y = 0; y < height; ++y)
    std::copy(px.begin() + static_cast<std::ptrdiff_t>(row * static_cast<std::size_t>(y)),
              px.begin() + static_cast<std::ptrdiff_t>(row * static_cast<std::size_t>(y + 1)),
              flipped.begin() + static_cast<std::ptrdiff_t>(row * static_cast<std::size_t>(height - 1 - y)));
  return flipped;
}

}  // namespace client
