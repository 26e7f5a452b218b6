#pragma once
#include <cstdint>
#include <optional>
#include <vector>

#include "client/gl.hpp"
#include "engine/core/math.hpp"
#include "engine/core/rect.hpp"

namespace client {

struct QuadVertex {
  engine::Vec3 position;
  engine::Vec2 uv;
  std::uint32_t color;    // RGBA8, gamma-encoded like the colours designers pick
  std::uint32_t outline;  // text outline colour
  engine::Vec2 params;    // x: 0 picture, 1 distance-field text; y: outline width
};

std::uint32_t PackColor(const engine::Color& c);

// Triangles of pictures, solid rectangles and text collected in draw order and drawn with as
// few calls as possible: a new call starts only when the picture or the clipping rectangle
// changes (text always reads the font atlas, so labels never break a batch).
class QuadBatch {
 public:
  bool Init(std::string& error);
  // Starts collecting: positions are multiplied by `matrix`; `linearOutput` converts colours to
  // linear light (for drawing into the scene before post-processing).
  void Begin(const engine::Mat4& matrix, bool linearOutput);
  void SetTexture(GLuint texture);
  // Scissor rectangle in framebuffer pixels, or none.
  void SetClip(const std::optional<engine::Rect>& clip);
  // Corners counter-clockwise from the lower-left, with their texture coordinates.
  void Quad(const engine::Vec3 p[4], const engine::Vec2 uv[4], std::uint32_t color, std::uint32_t outline = 0,
            engine::Vec2 params = {0, 0});
  // A convex fan around p[0].
  void Fan(const std::vector<engine::Vec3>& p, const std::vector<engine::Vec2>& uv, std::uint32_t color);
  // Draws what was collected; `atlas` is the font atlas text reads.
  void End(GLuint atlas);
  int drawCalls() const { return drawCalls_; }
  void ResetStats() { drawCalls_ = 0; }
  bool empty() const { return vertices_.empty(); }

 private:
  struct Command {
    std::size_t first = 0, count = 0;
    GLuint texture = 0;
    std::optional<engine::Rect> clip;
  };
  Command& Current();
  Shader shader_;
  GLuint vao_ = 0;
  StreamBuffer buffer_;
  std::vector<QuadVertex> vertices_;
  std::vector<Command> commands_;
  engine::Mat4 matrix_{1};
  bool linear_ = false;
  GLuint texture_ = 0;
  std::optional<engine::Rect> clip_;
  int drawCalls_ = 0;
};

}  // namespace client
