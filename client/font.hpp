#pragma once
#include <array>
#include <string>
#include <vector>

#include "client/gl.hpp"

namespace client {

struct GlyphQuad {
  float x0, y0, x1, y1;  // pixels, y down from the pen's baseline
  float u0, v0, u1, v1;
};

// One font rasterised at a base size into an atlas; drawn scaled to any size.
class Font {
 public:
  bool Load(const std::string& path, float basePixelHeight, std::string& error);
  // Quads for a UTF-8 run at `size` pixels, pen starting at (x, baseline). Returns the advance.
  float Layout(const std::string& utf8, float size, float x, float baseline, std::vector<GlyphQuad>& out) const;
  float Measure(const std::string& utf8, float size) const;
  float Ascent(float size) const { return ascent_ * size / base_; }
  float Descent(float size) const { return descent_ * size / base_; }
  float LineHeight(float size) const { return (ascent_ - descent_ + lineGap_) * size / base_; }
  const GlTexture& atlas() const { return atlas_; }

 private:
  struct Glyph {
    float x0, y0, x1, y1, u0, v0, u1, v1, advance;
    bool present = false;
  };
  const Glyph* Find(unsigned codepoint) const;
  std::vector<Glyph> glyphs_;  // codepoints 0..kCount-1
  float base_ = 48, ascent_ = 0, descent_ = 0, lineGap_ = 0;
  GlTexture atlas_;
};

// Decodes the next UTF-8 code point, advancing `i`; invalid bytes give U+FFFD.
unsigned NextCodepoint(const std::string& s, std::size_t& i);

}  // namespace client
