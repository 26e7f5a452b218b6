/*
 * Wraps OpenGL objects in owning classes: shader programs, meshes, a refillable stream buffer,
 * textures and render targets. GL names are created when first needed and deleted in the
 * destructors, so building and drawing need a current context while constructing does not.
 * DrawInstanced reads per-instance records from a buffer passed in by name, such as one filled by
 * StreamBuffer. Framebuffer and DepthTarget must be sized with Resize before Bind. Several calls
 * leave their object bound, so later code cannot rely on earlier bindings.
 */
#include "client/gl.hpp"

#include <cstdint>

#include "client/shaders.hpp"

namespace client {

namespace {
GLuint Compile(GLenum kind, const char* src, std::string& error) {
  GLuint s = glCreateShader(kind);
#ifdef __EMSCRIPTEN__
  // The string owns the converted text and has to outlive glShaderSource, which copies it.
  const std::string web = shaders::ForGlslEs(src);
  src = web.c_str();
#endif
  glShaderSource(s, 1, &src, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048];
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    error = std::string(kind == GL_VERTEX_SHADER ? "vertex shader: " : "fragment shader: ") + log;
    glDeleteShader(s);
    return 0;
  }
  return s;
}
}  // namespace

Shader::~Shader() {
  if (program_) glDeleteProgram(program_);
}

bool Shader::Build(const char* vs, const char* fs, std::string& error) {
  GLuint v = Compile(GL_VERTEX_SHADER, vs, error);
  if (!v) return false;
  GLuint f = Compile(GL_FRAGMENT_SHADER, fs, error);
  if (!f) {
    glDeleteShader(v);
    return false;
  }
  program_ = glCreateProgram();
  glAttachShader(program_, v);
  glAttachShader(program_, f);
  glLinkProgram(program_);
  // The linked program no longer needs the shader objects; being attached, they are only marked
  // here and go when the program is deleted.
  glDeleteShader(v);
  glDeleteShader(f);
  GLint ok = 0;
  glGetProgramiv(program_, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048];
    glGetProgramInfoLog(program_, sizeof log, nullptr, log);
    error = std::string("shader link: ") + log;
    return false;
  }
  return true;
}

GLint Shader::Uniform(const char* name) const {
  auto it = locations_.find(name);
  if (it != locations_.end()) return it->second;
  GLint loc = glGetUniformLocation(program_, name);
  // A name the program does not use is cached as -1 too; GL ignores uniform writes to that
  // location, so Set then has no effect.
  locations_.emplace(name, loc);
  return loc;
}

Mesh::~Mesh() {
  if (vao_) glDeleteVertexArrays(1, &vao_);
  if (vbo_) glDeleteBuffers(1, &vbo_);
  if (ebo_) glDeleteBuffers(1, &ebo_);
  if (cbo_) glDeleteBuffers(1, &cbo_);
}

// Vertex colours are attribute 13; a mesh without them reads the attribute's constant white.
constexpr GLuint kColorAttribute = 13;

// The constant value belongs to the context, not to the vertex array, so it is written again
// before each uncoloured draw.
void Mesh::SetColorAttribute() const {
  if (!colored_) glVertexAttrib4f(kColorAttribute, 1, 1, 1, 1);
}

void Mesh::Upload(const std::vector<Vertex>& vertices, const std::vector<unsigned>& indices,
                  const std::vector<engine::Vec4>* colors) {
  if (!vao_) {
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glGenBuffers(1, &ebo_);
  }
  // Bound first, because the attribute pointers and the element buffer binding below are recorded
  // in the vertex array.
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(Vertex)), vertices.data(), GL_STATIC_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo_);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(unsigned)), indices.data(), GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, normal)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, uv)));
  // A colour list whose length differs from the vertex count is ignored, and the mesh draws white.
  colored_ = colors && colors->size() == vertices.size();
  if (colored_) {
    if (!cbo_) glGenBuffers(1, &cbo_);
    // An attribute takes whichever array buffer is bound when its pointer is set, so cbo_ replaces
    // vbo_ only after attributes 0 to 2 are done.
    glBindBuffer(GL_ARRAY_BUFFER, cbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(colors->size() * sizeof(engine::Vec4)), colors->data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(kColorAttribute);
    glVertexAttribPointer(kColorAttribute, 4, GL_FLOAT, GL_FALSE, sizeof(engine::Vec4), nullptr);
  } else {
    // A mesh uploaded again without colours must stop reading the old colour buffer.
    glDisableVertexAttribArray(kColorAttribute);
  }
  glBindVertexArray(0);
  count_ = static_cast<GLsizei>(indices.size());
  vertexCount_ = vertices.size();
}

// Does nothing before Upload or when the count differs, since the kept indices and colours belong
// to the old count. The vertex array goes on naming vbo_, so new storage needs no new attribute
// pointers.
void Mesh::UpdateVertices(const std::vector<Vertex>& vertices) {
  if (!vbo_ || vertices.size() != vertexCount_) return;
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  // New storage each time: writing into the old one would wait for the frame still drawing it.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(Vertex)), vertices.data(), GL_STREAM_DRAW);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void Mesh::Draw() const {
  glBindVertexArray(vao_);
  SetColorAttribute();
  glDrawElements(GL_TRIANGLES, count_, GL_UNSIGNED_INT, nullptr);
}

// A batch that begins at the third record passes 2 * sizeof(MeshInstance) as byteOffset, and the
// buffer must hold count records from there.
void Mesh::DrawInstanced(GLuint buffer, std::size_t byteOffset, int count) const {
  if (count <= 0) return;
  glBindVertexArray(vao_);
  SetColorAttribute();
  glBindBuffer(GL_ARRAY_BUFFER, buffer);
  // Without base-instance drawing (GL 4.2) the instance attributes point at the batch's range.
  const GLsizei stride = sizeof(MeshInstance);
  // A matrix attribute takes one location per column: model fills 3 to 6, so column 2 goes to
  // location 5, two Vec4 into model.
  for (int col = 0; col < 4; ++col) {
    GLuint loc = static_cast<GLuint>(3 + col);
    // Enabling and the divisor are stored in the vertex array, so once per mesh is enough; the
    // pointers change with the batch. Divisor 1 advances the attribute per instance instead of per
    // vertex.
    if (!instancingSet_) {
      glEnableVertexAttribArray(loc);
      glVertexAttribDivisor(loc, 1);
    }
    glVertexAttribPointer(loc, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(byteOffset + offsetof(MeshInstance, model) + sizeof(engine::Vec4) * static_cast<std::size_t>(col)));
  }
  const std::size_t extra[3] = {offsetof(MeshInstance, color), offsetof(MeshInstance, uvTransform), offsetof(MeshInstance, emission)};
  for (int k = 0; k < 3; ++k) {
    GLuint loc = static_cast<GLuint>(7 + k);
    if (!instancingSet_) {
      glEnableVertexAttribArray(loc);
      glVertexAttribDivisor(loc, 1);
    }
    glVertexAttribPointer(loc, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(byteOffset + extra[k]));
  }
  // The normal matrix takes locations 10 to 12 as three vec3 columns, packed without padding.
  for (int col = 0; col < 3; ++col) {
    GLuint loc = static_cast<GLuint>(10 + col);
    if (!instancingSet_) {
      glEnableVertexAttribArray(loc);
      glVertexAttribDivisor(loc, 1);
    }
    glVertexAttribPointer(loc, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(byteOffset + offsetof(MeshInstance, normal) + sizeof(glm::vec3) * static_cast<std::size_t>(col)));
  }
  instancingSet_ = true;
  glDrawElementsInstanced(GL_TRIANGLES, count_, GL_UNSIGNED_INT, nullptr, count);
}

StreamBuffer::~StreamBuffer() {
  if (buffer_) glDeleteBuffers(1, &buffer_);
}

void StreamBuffer::Fill(const void* data, std::size_t bytes) {
  if (!buffer_) glGenBuffers(1, &buffer_);
  glBindBuffer(GL_ARRAY_BUFFER, buffer_);
  // Grows by half plus 1024 so that a slowly rising size does not enlarge the buffer on each fill:
  // 4000 bytes reserve 7024, and a following 5000 still fits.
  if (bytes > capacity_) {
    capacity_ = bytes + bytes / 2 + 1024;
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity_), nullptr, GL_STREAM_DRAW);
  } else {
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity_), nullptr, GL_STREAM_DRAW);  // orphan
  }
  if (bytes > 0) glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), data);
}

GlTexture::~GlTexture() {
  if (tex_) glDeleteTextures(1, &tex_);
}

void GlTexture::Upload(int w, int h, const unsigned char* rgba, bool linearFilter, bool repeat, bool mipmaps) {
  if (!tex_) glGenTextures(1, &tex_);
  width = w;
  height = h;
  glBindTexture(GL_TEXTURE_2D, tex_);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  GLint filter = linearFilter ? GL_LINEAR : GL_NEAREST;
  if (mipmaps) glGenerateMipmap(GL_TEXTURE_2D);
  // A mipmap filter on a texture without its levels makes it incomplete, so it is chosen only
  // after they were generated; it then blends smoothly even if linearFilter is false.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mipmaps ? GL_LINEAR_MIPMAP_LINEAR : filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
  SetRepeat(repeat);
}

void GlTexture::UploadSingle(int w, int h, const unsigned char* data) {
  if (!tex_) glGenTextures(1, &tex_);
  width = w;
  height = h;
  glBindTexture(GL_TEXTURE_2D, tex_);
  // Rows are tightly packed bytes: with GL's default alignment of 4, a width of 30 would be read
  // in steps of 32.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, w, h, 0, GL_RED, GL_UNSIGNED_BYTE, data);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  repeat_ = true;  // forces the wrap mode to be written
  SetRepeat(false);
}

// The texture must already have been allocated by UploadSingle, with the rectangle inside it; data
// holds w bytes per row. Font::Upload keeps that order.
void GlTexture::UpdateSingle(int x, int y, int w, int h, const unsigned char* data) {
  glBindTexture(GL_TEXTURE_2D, tex_);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, w, h, GL_RED, GL_UNSIGNED_BYTE, data);
}

void GlTexture::SetRepeat(bool repeat) {
  glBindTexture(GL_TEXTURE_2D, tex_);
  GLint wrap = repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  repeat_ = repeat;
}

void GlTexture::Bind(int unit) const {
  glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
  glBindTexture(GL_TEXTURE_2D, tex_);
}

Framebuffer::~Framebuffer() { Release(); }

void Framebuffer::Release() {
  if (fbo_) glDeleteFramebuffers(1, &fbo_);
  if (color_) glDeleteTextures(1, &color_);
  if (depth_) glDeleteRenderbuffers(1, &depth_);
  fbo_ = color_ = depth_ = 0;
}

// Keeps the target when nothing changed; otherwise its contents are lost and color() and fbo() may
// return new names, so fetch them again after a Resize.
void Framebuffer::Resize(int w, int h, bool depth, GLenum internalFormat) {
  if (w == width && h == height && fbo_ && format_ == internalFormat && hasDepth_ == depth) return;
  Release();
  width = w;
  height = h;
  format_ = internalFormat;
  hasDepth_ = depth;
  glGenFramebuffers(1, &fbo_);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glGenTextures(1, &color_);
  glBindTexture(GL_TEXTURE_2D, color_);
  GLenum type = GL_UNSIGNED_BYTE;
  // Although no pixels are passed, GL ES and WebGL 2 accept only matching combinations of internal
  // format, layout and type.
  if (internalFormat == GL_RGBA16F || internalFormat == GL_R11F_G11F_B10F) type = GL_HALF_FLOAT;
  if (internalFormat == GL_RGB10_A2) type = GL_UNSIGNED_INT_2_10_10_10_REV;
  GLenum layout = internalFormat == GL_R11F_G11F_B10F ? GL_RGB : GL_RGBA;
  glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(internalFormat), w, h, 0, layout, type, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color_, 0);
  if (depth) {
    glGenRenderbuffers(1, &depth_);
    glBindRenderbuffer(GL_RENDERBUFFER, depth_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth_);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void Framebuffer::Bind() const {
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  // The viewport is not part of the framebuffer, so it is set here, and whoever switches to
  // another target has to set its own.
  glViewport(0, 0, width, height);
}

DepthTarget::~DepthTarget() { Release(); }

void DepthTarget::Release() {
  if (fbo_) glDeleteFramebuffers(1, &fbo_);
  if (texture_) glDeleteTextures(1, &texture_);
  fbo_ = texture_ = 0;
}

void DepthTarget::Resize(int w, int h) {
  if (w == width && h == height && fbo_) return;
  Release();
  width = w;
  height = h;
  glGenTextures(1, &texture_);
  glBindTexture(GL_TEXTURE_2D, texture_);
  // Sixteen bits: a software rasteriser moves half the bytes, and over the few tens of metres
  // a shadow map spans they still part surfaces a millimetre apart.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, w, h, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // With comparison on, a look-up returns 1 where the reference is no farther than the stored
  // depth; filtering averages the answers, so three passing texels of four with equal weight give
  // 0.75.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glGenFramebuffers(1, &fbo_);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, texture_, 0);
  // No colour texture is attached, so drawing and reading colour are turned off; otherwise desktop
  // GL 3.3 counts the framebuffer as incomplete.
  const GLenum none = GL_NONE;
  glDrawBuffers(1, &none);
  glReadBuffer(GL_NONE);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void DepthTarget::Bind() const {
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glViewport(0, 0, width, height);
}

FullscreenTriangle::~FullscreenTriangle() {
  if (vao_) glDeleteVertexArrays(1, &vao_);
}

void FullscreenTriangle::Draw() {
  // Core profile draws need a bound vertex array even when no attributes are read; creating it
  // here lets the object exist before the context does.
  if (!vao_) glGenVertexArrays(1, &vao_);
  glBindVertexArray(vao_);
  glDrawArrays(GL_TRIANGLES, 0, 3);
}

}  // namespace client
