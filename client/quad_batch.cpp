/*
 * Collects coloured, textured triangles on the CPU and draws them in one go. Begin resets the
 * state, the setters choose the texture and clip for what follows, Quad and Fan append vertices to
 * the current command, and End uploads the vertices once and issues a draw call per command.
 * Commands are ranges in the one shared vertex list, so draw order is the order of the calls.
 */
#include "client/quad_batch.hpp"

#include <algorithm>
#include <cmath>

#include "client/shaders.hpp"

namespace client {

// Red goes into the lowest byte, which on a little-endian machine gives the byte order r, g, b, a
// that the vertex attributes read. NaN and infinities become 0; 0.5 gives 127.5 and rounds to 128.
std::uint32_t PackColor(const engine::Color& c) {
  auto b = [](float v) { return static_cast<std::uint32_t>(std::lround(std::clamp(std::isfinite(v) ? v : 0.0f, 0.0f, 1.0f) * 255.0f)); };
  return b(c.r) | (b(c.g) << 8) | (b(c.b) << 16) | (b(c.a) << 24);
}

bool QuadBatch::Init(std::string& error) {
  if (!shader_.Build(shaders::kQuadVertex, shaders::kQuadFragment, error)) return false;
  glGenVertexArrays(1, &vao_);
  buffer_.Fill(nullptr, 0);
  glBindVertexArray(vao_);
  // The attribute pointers below record whichever buffer is bound now, so the buffer must keep
  // this id through later fills.
  glBindBuffer(GL_ARRAY_BUFFER, buffer_.id());
  const GLsizei stride = sizeof(QuadVertex);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(QuadVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(QuadVertex, uv)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(offsetof(QuadVertex, color)));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(offsetof(QuadVertex, outline)));
  glEnableVertexAttribArray(4);
  glVertexAttribPointer(4, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(QuadVertex, params)));
  glBindVertexArray(0);
  shader_.Use();
  // The texture units are fixed here once; End binds the command's texture to unit 0 and the atlas
  // to unit 1.
  shader_.Set("uImage", 0);
  shader_.Set("uAtlas", 1);
  return true;
}

void QuadBatch::Begin(const engine::Mat4& matrix, bool linearOutput) {
  vertices_.clear();
  commands_.clear();
  matrix_ = matrix;
  linear_ = linearOutput;
  // Texture and clip do not survive from the previous batch, so callers set them after Begin.
  texture_ = 0;
  clip_.reset();
}

void QuadBatch::SetTexture(GLuint texture) { texture_ = texture; }
void QuadBatch::SetClip(const std::optional<engine::Rect>& clip) { clip_ = clip; }

QuadBatch::Command& QuadBatch::Current() {
  // Only the last command is compared, which keeps the draw order: textures A, B, A give three
  // commands, not two. The returned reference holds until another command is pushed.
  if (commands_.empty() || commands_.back().texture != texture_ || commands_.back().clip != clip_) {
    Command c;
    c.first = vertices_.size();
    c.texture = texture_;
    c.clip = clip_;
    commands_.push_back(c);
  }
  return commands_.back();
}

void QuadBatch::Quad(const engine::Vec3 p[4], const engine::Vec2 uv[4], std::uint32_t color, std::uint32_t outline,
                     engine::Vec2 params) {
  Command& c = Current();
  static const int kOrder[6] = {0, 1, 2, 0, 2, 3};
  for (int i : kOrder) vertices_.push_back({p[i], uv[i], color, outline, params});
  c.count += 6;
}

void QuadBatch::Fan(const std::vector<engine::Vec3>& p, const std::vector<engine::Vec2>& uv, std::uint32_t color) {
  // Fewer than three points, or a mismatch in texture coordinates, draws nothing. Five points give
  // three triangles, nine vertices.
  if (p.size() < 3 || uv.size() != p.size()) return;
  Command& c = Current();
  for (std::size_t i = 1; i + 1 < p.size(); ++i) {
    vertices_.push_back({p[0], uv[0], color, 0, {0, 0}});
    vertices_.push_back({p[i], uv[i], color, 0, {0, 0}});
    vertices_.push_back({p[i + 1], uv[i + 1], color, 0, {0, 0}});
    c.count += 3;
  }
}

void QuadBatch::End(GLuint atlas) {
  if (vertices_.empty()) return;
  buffer_.Fill(vertices_.data(), vertices_.size() * sizeof(QuadVertex));
  shader_.Use();
  shader_.Set("uMatrix", matrix_);
  shader_.Set("uLinearOutput", linear_ ? 1 : 0);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, atlas);
  glBindVertexArray(vao_);
  // Tracks the scissor test so that it is switched only on a change; it is expected to be off on
  // entry and is off again on return.
  bool scissor = false;
  for (const Command& c : commands_) {
    if (c.count == 0) continue;
    if (c.clip) {
      if (!scissor) glEnable(GL_SCISSOR_TEST);
      scissor = true;
      // glScissor rejects negative sizes, so an inverted clip becomes an empty one that hides its
      // command.
      glScissor(static_cast<GLint>(std::floor(c.clip->x)), static_cast<GLint>(std::floor(c.clip->y)),
                static_cast<GLsizei>(std::ceil(std::max(0.0f, c.clip->width))),
                static_cast<GLsizei>(std::ceil(std::max(0.0f, c.clip->height))));
    } else if (scissor) {
      glDisable(GL_SCISSOR_TEST);
      scissor = false;
    }
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, c.texture);
    glDrawArrays(GL_TRIANGLES, static_cast<GLint>(c.first), static_cast<GLsizei>(c.count));
    drawCalls_++;
  }
  if (scissor) glDisable(GL_SCISSOR_TEST);
  vertices_.clear();
  commands_.clear();
}

}  // namespace client
