#pragma once
// Thin OpenGL 3.3 core helpers: shaders, vertex buffers, textures, framebuffers.
#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>  // WebGL 2
#else
#include <GL/gl.h>
#include <GL/glext.h>
#endif

#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/math.hpp"

namespace client {

class Shader {
 public:
  Shader() = default;
  ~Shader();
  Shader(const Shader&) = delete;
  Shader& operator=(const Shader&) = delete;
  bool Build(const char* vertexSrc, const char* fragmentSrc, std::string& error);
  void Use() const { glUseProgram(program_); }
  // Locations are looked up once per name.
  GLint Uniform(const char* name) const;
  void Set(const char* name, float v) const { glUniform1f(Uniform(name), v); }
  void Set(const char* name, int v) const { glUniform1i(Uniform(name), v); }
  void Set(const char* name, const engine::Vec2& v) const { glUniform2f(Uniform(name), v.x, v.y); }
  void Set(const char* name, const engine::Vec3& v) const { glUniform3f(Uniform(name), v.x, v.y, v.z); }
  void Set(const char* name, const engine::Vec4& v) const { glUniform4f(Uniform(name), v.x, v.y, v.z, v.w); }
  void Set(const char* name, const engine::Mat4& m) const { glUniformMatrix4fv(Uniform(name), 1, GL_FALSE, &m[0][0]); }
  void Set(const char* name, const glm::mat3& m) const { glUniformMatrix3fv(Uniform(name), 1, GL_FALSE, &m[0][0]); }
  GLuint id() const { return program_; }

 private:
  GLuint program_ = 0;
  mutable std::unordered_map<std::string, GLint> locations_;
};

struct Vertex {
  engine::Vec3 position;
  engine::Vec3 normal;
  engine::Vec2 uv;
};

// Per-instance data of the lit mesh shader (attribute locations 3..12).
struct MeshInstance {
  engine::Mat4 model;
  engine::Vec4 color;        // linear rgb, alpha
  engine::Vec4 uvTransform;  // scale xy, offset zw
  engine::Vec4 emission;     // linear rgb, w = 1 when the material glows
  glm::mat3 normal;          // inverse transpose of the model's 3x3 part
};

// A static indexed triangle mesh; can be drawn once or many times from an instance buffer.
class Mesh {
 public:
  Mesh() = default;
  ~Mesh();
  Mesh(const Mesh&) = delete;
  Mesh& operator=(const Mesh&) = delete;
  // `colors` (linear rgba, one per vertex) tint the surface; without them it is white.
  void Upload(const std::vector<Vertex>& vertices, const std::vector<unsigned>& indices,
              const std::vector<engine::Vec4>* colors = nullptr);
  // Replaces the vertices of an uploaded mesh with as many new ones (a mesh bent every frame).
  void UpdateVertices(const std::vector<Vertex>& vertices);
  void Draw() const;
  // Draws `count` instances whose MeshInstance records start at `byteOffset` in `buffer`.
  void DrawInstanced(GLuint buffer, std::size_t byteOffset, int count) const;
  GLsizei indexCount() const { return count_; }

 private:
  void SetColorAttribute() const;
  GLuint vao_ = 0, vbo_ = 0, ebo_ = 0, cbo_ = 0;
  GLsizei count_ = 0;
  std::size_t vertexCount_ = 0;
  bool colored_ = false;
  mutable bool instancingSet_ = false;
};

// A vertex buffer refilled every frame (grows as needed, orphaned on each fill).
class StreamBuffer {
 public:
  StreamBuffer() = default;
  ~StreamBuffer();
  StreamBuffer(const StreamBuffer&) = delete;
  StreamBuffer& operator=(const StreamBuffer&) = delete;
  void Fill(const void* data, std::size_t bytes);
  GLuint id() const { return buffer_; }

 private:
  GLuint buffer_ = 0;
  std::size_t capacity_ = 0;
};

class GlTexture {
 public:
  GlTexture() = default;
  ~GlTexture();
  GlTexture(const GlTexture&) = delete;
  GlTexture& operator=(const GlTexture&) = delete;
  void Upload(int width, int height, const unsigned char* rgba, bool linearFilter = true, bool repeat = false,
              bool mipmaps = false);
  // A one-channel texture (read as .r in shaders).
  void UploadSingle(int width, int height, const unsigned char* data);
  void UpdateSingle(int x, int y, int width, int height, const unsigned char* data);
  void SetRepeat(bool repeat);
  void Bind(int unit) const;
  GLuint id() const { return tex_; }
  int width = 0, height = 0;

 private:
  GLuint tex_ = 0;
  bool repeat_ = false;
};

// A colour target with optional depth, for the scene, bloom levels and the post-processing pass.
class Framebuffer {
 public:
  Framebuffer() = default;
  ~Framebuffer();
  Framebuffer(const Framebuffer&) = delete;
  Framebuffer& operator=(const Framebuffer&) = delete;
  // `internalFormat` such as GL_RGBA8 or GL_RGBA16F.
  void Resize(int width, int height, bool depth, GLenum internalFormat = GL_RGBA8);
  void Bind() const;
  GLuint color() const { return color_; }
  GLuint fbo() const { return fbo_; }
  bool valid() const { return fbo_ != 0; }
  int width = 0, height = 0;

 private:
  void Release();
  GLuint fbo_ = 0, color_ = 0, depth_ = 0;
  GLenum format_ = 0;
  bool hasDepth_ = false;
};

// A depth-only target read back as a shadow map: sampled with comparison, filtered, so each
// look-up blends four texels' answers.
class DepthTarget {
 public:
  DepthTarget() = default;
  ~DepthTarget();
  DepthTarget(const DepthTarget&) = delete;
  DepthTarget& operator=(const DepthTarget&) = delete;
  void Resize(int width, int height);
  void Bind() const;
  GLuint texture() const { return texture_; }
  GLuint fbo() const { return fbo_; }
  int width = 0, height = 0;

 private:
  void Release();
  GLuint fbo_ = 0, texture_ = 0;
};

// A vertex array for full-screen passes (the vertex shader makes the triangle from gl_VertexID).
class FullscreenTriangle {
 public:
  ~FullscreenTriangle();
  void Draw();

 private:
  GLuint vao_ = 0;
};

}  // namespace client
