#pragma once
#include <unordered_map>

#include "client/font.hpp"
#include "client/quad_batch.hpp"
#include "client/texture_cache.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/ui_system.hpp"

namespace engine {
class Scene;
class Image;
class Graphic;
}  // namespace engine

namespace client {

struct TextStyle {
  engine::Color tint{1, 1, 1, 1};       // multiplies every run's colour (button tints)
  float outlinePixels = 0;              // in the label's own units
  engine::Color outline{0, 0, 0, 0.6f};
};

// Turns UI graphics (images, labels) and world labels into quads of a QuadBatch.
class CanvasDrawer {
 public:
  CanvasDrawer(Font& font, TextureCache& textures) : font_(font), textures_(textures) {}

  // Collects this frame's button tints (a button tints its target graphic).
  void BeginFrame(engine::Scene& scene);
  // One item of the UI system's draw list; positions go through the graphic's local-to-world.
  void Append(QuadBatch& batch, const engine::UiDrawItem& item);
  void AppendImage(QuadBatch& batch, const engine::Image& image, const engine::Mat4& toWorld, const engine::Color& tint);
  // Laid-out text (label-local units) placed by `toWorld`.
  void AppendText(QuadBatch& batch, const engine::Label& label, const engine::TextLayout& layout, const engine::Mat4& toWorld,
                  const TextStyle& style);
  engine::Color TintOf(const engine::Graphic* g) const;

 private:
  Font& font_;
  TextureCache& textures_;
  std::unordered_map<const engine::Graphic*, engine::Color> tints_;
};

// Colour times colour, channel by channel.
engine::Color Multiply(const engine::Color& a, const engine::Color& b);

}  // namespace client
