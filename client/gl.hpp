#pragma once
// Thin OpenGL 3.3 core helpers: shaders, vertex buffers, textures, framebuffers.
#include <GL/gl.h>
#include <GL/glext.h>

#include <string>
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
  GLint Uniform(const char* name) const { return glGetUniformLocation(program_, name); }
  void Set(const char* name, float v) const { glUniform1f(Uniform(name), v); }
  void Set(const char* name, int v) const { glUniform1i(Uniform(name), v); }
  void Set(const char* name, const engine::Vec2& v) const { glUniform2f(Uniform(name), v.x, v.y); }
  void Set(const char* name, const engine::Vec3& v) const { glUniform3f(Uniform(name), v.x, v.y, v.z); }
  void Set(const char* name, const engine::Vec4& v) const { glUniform4f(Uniform(name), v.x, v.y, v.z, v.w); }
  void Set(const char* name, const engine::Mat4& m) const { glUniformMatrix4fv(Uniform(name), 1, GL_FALSE, &m[0][0]); }
  GLuint id() const { return program_; }

 private:
  GLuint program_ = 0;
};

struct Vertex {
  engine::Vec3 position;
  engine::Vec3 normal;
  engine::Vec2 uv;
};

// A static indexed triangle mesh.
class Mesh {
 public:
  Mesh() = default;
  ~Mesh();
  Mesh(const Mesh&) = delete;
  Mesh& operator=(const Mesh&) = delete;
  void Upload(const std::vector<Vertex>& vertices, const std::vector<unsigned>& indices);
  void Draw() const;

 private:
  GLuint vao_ = 0, vbo_ = 0, ebo_ = 0;
  GLsizei count_ = 0;
};

class GlTexture {
 public:
  GlTexture() = default;
  ~GlTexture();
  GlTexture(const GlTexture&) = delete;
  GlTexture& operator=(const GlTexture&) = delete;
  void Upload(int width, int height, const unsigned char* rgba, bool linearFilter = true, bool repeat = false);
  void UploadAlpha(int width, int height, const unsigned char* alpha);
  void Bind(int unit) const;
  GLuint id() const { return tex_; }
  int width = 0, height = 0;

 private:
  GLuint tex_ = 0;
};

// A colour target with optional depth, for the post-processing pass and screenshots.
class Framebuffer {
 public:
  Framebuffer() = default;
  ~Framebuffer();
  Framebuffer(const Framebuffer&) = delete;
  Framebuffer& operator=(const Framebuffer&) = delete;
  void Resize(int width, int height, bool depth);
  void Bind() const;
  GLuint color() const { return color_; }
  int width = 0, height = 0;

 private:
  void Release();
  GLuint fbo_ = 0, color_ = 0, depth_ = 0;
};

}  // namespace client
