#include "client/font.hpp"

#include <cstdio>
#include <fstream>
#include <iterator>

#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>

namespace client {
namespace {
constexpr unsigned kCount = 0x2200;  // Latin, Greek, punctuation, arrows and a few symbols
bool Wanted(unsigned cp) {
  return (cp >= 32 && cp < 0x250) || (cp >= 0x2000 && cp < 0x2200);
}
}  // namespace

unsigned NextCodepoint(const std::string& s, std::size_t& i) {
  unsigned char c = static_cast<unsigned char>(s[i++]);
  if (c < 0x80) return c;
  int extra = (c >= 0xF0) ? 3 : (c >= 0xE0) ? 2 : (c >= 0xC0) ? 1 : -1;
  if (extra < 0) return 0xFFFD;
  unsigned cp = c & (0x3F >> extra);
  for (int k = 0; k < extra; ++k) {
    if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return 0xFFFD;
    cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
  }
  return cp;
}

bool Font::Load(const std::string& path, float basePixelHeight, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot open font " + path;
    return false;
  }
  std::vector<unsigned char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  stbtt_fontinfo info;
  if (!stbtt_InitFont(&info, data.data(), stbtt_GetFontOffsetForIndex(data.data(), 0))) {
    error = "not a font: " + path;
    return false;
  }
  base_ = basePixelHeight;
  float scale = stbtt_ScaleForPixelHeight(&info, base_);
  int asc, desc, gap;
  stbtt_GetFontVMetrics(&info, &asc, &desc, &gap);
  ascent_ = static_cast<float>(asc) * scale;
  descent_ = static_cast<float>(desc) * scale;
  lineGap_ = static_cast<float>(gap) * scale;

  const int W = 2048;
  int H = 2048;
  std::vector<unsigned char> pixels(static_cast<std::size_t>(W) * H, 0);
  glyphs_.assign(kCount, Glyph{});
  int penX = 1, penY = 1, rowH = 0;
  for (unsigned cp = 0; cp < kCount; ++cp) {
    if (!Wanted(cp)) continue;
    int g = stbtt_FindGlyphIndex(&info, static_cast<int>(cp));
    if (g == 0 && cp != 32) continue;
    int adv, lsb;
    stbtt_GetGlyphHMetrics(&info, g, &adv, &lsb);
    int x0, y0, x1, y1;
    stbtt_GetGlyphBitmapBox(&info, g, scale, scale, &x0, &y0, &x1, &y1);
    int gw = x1 - x0, gh = y1 - y0;
    if (penX + gw + 2 >= W) {
      penX = 1;
      penY += rowH + 2;
      rowH = 0;
    }
    if (penY + gh + 2 >= H) break;
    if (gw > 0 && gh > 0)
      stbtt_MakeGlyphBitmap(&info, &pixels[static_cast<std::size_t>(penY) * W + penX], gw, gh, W, scale, scale, g);
    Glyph& gl = glyphs_[cp];
    gl.present = true;
    gl.x0 = static_cast<float>(x0);
    gl.y0 = static_cast<float>(y0);
    gl.x1 = static_cast<float>(x1);
    gl.y1 = static_cast<float>(y1);
    gl.u0 = static_cast<float>(penX) / W;
    gl.v0 = static_cast<float>(penY) / static_cast<float>(H);
    gl.u1 = static_cast<float>(penX + gw) / W;
    gl.v1 = static_cast<float>(penY + gh) / static_cast<float>(H);
    gl.advance = static_cast<float>(adv) * scale;
    penX += gw + 2;
    rowH = std::max(rowH, gh);
  }
  H = std::min(H, penY + rowH + 2);
  for (auto& g : glyphs_) {
    g.v0 *= 2048.0f / static_cast<float>(H);
    g.v1 *= 2048.0f / static_cast<float>(H);
  }
  atlas_.UploadAlpha(W, H, pixels.data());
  return true;
}

const Font::Glyph* Font::Find(unsigned cp) const {
  if (cp < glyphs_.size() && glyphs_[cp].present) return &glyphs_[cp];
  if ('?' < glyphs_.size() && glyphs_['?'].present) return &glyphs_['?'];
  return nullptr;
}

float Font::Layout(const std::string& s, float size, float x, float baseline, std::vector<GlyphQuad>& out) const {
  float k = size / base_;
  float start = x;
  for (std::size_t i = 0; i < s.size();) {
    unsigned cp = NextCodepoint(s, i);
    const Glyph* g = Find(cp);
    if (!g) continue;
    if (g->x1 > g->x0)
      out.push_back({x + g->x0 * k, baseline + g->y0 * k, x + g->x1 * k, baseline + g->y1 * k, g->u0, g->v0, g->u1, g->v1});
    x += g->advance * k;
  }
  return x - start;
}

float Font::Measure(const std::string& s, float size) const {
  float k = size / base_, w = 0;
  for (std::size_t i = 0; i < s.size();) {
    const Glyph* g = Find(NextCodepoint(s, i));
    if (g) w += g->advance * k;
  }
  return w;
}

}  // namespace client
