#include "client/font.hpp"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "engine/core/log.hpp"

#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>

namespace client {
namespace {
// Glyphs are rasterised at this height; the distance field carries them to any size.
constexpr float kBasePixels = 40.0f;
constexpr int kPadding = 6;
constexpr unsigned char kOnEdge = 128;
constexpr float kDistScale = 128.0f / kPadding;  // field value per atlas pixel

std::uint64_t Key(char32_t cp, bool bold) { return (static_cast<std::uint64_t>(bold) << 32) | cp; }
}  // namespace

struct Font::Face {
  std::vector<unsigned char> data;
  stbtt_fontinfo info{};
  float scale = 1;  // font units to base pixels
};

Font::Font() = default;
Font::~Font() = default;

bool Font::Load(const std::string& regularPath, const std::string& boldPath, std::string& error) {
  auto open = [&](const std::string& path, std::string& err) -> std::unique_ptr<Face> {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
      err = "cannot open the font " + path;
      return nullptr;
    }
    auto face = std::make_unique<Face>();
    face->data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    int offset = face->data.empty() ? -1 : stbtt_GetFontOffsetForIndex(face->data.data(), 0);
    if (offset < 0 || !stbtt_InitFont(&face->info, face->data.data(), offset)) {
      err = "not a TrueType font: " + path;
      return nullptr;
    }
    face->scale = stbtt_ScaleForPixelHeight(&face->info, kBasePixels);
    return face;
  };
  auto regular = open(regularPath, error);
  if (!regular) return false;
  int asc = 0, desc = 0, gap = 0;
  stbtt_GetFontVMetrics(&regular->info, &asc, &desc, &gap);
  ascent_ = static_cast<float>(asc) * regular->scale / kBasePixels;
  descent_ = static_cast<float>(desc) * regular->scale / kBasePixels;
  faces_.clear();
  faces_.push_back(std::move(regular));
  std::string boldError;
  if (auto bold = boldPath.empty() ? nullptr : open(boldPath, boldError)) faces_.push_back(std::move(bold));
  else if (!boldPath.empty()) engine::Log::Warning("Font: " + boldError + "; bold text uses the regular face");

  pixels_.assign(static_cast<std::size_t>(atlasSize_) * static_cast<std::size_t>(atlasSize_), 0);
  atlas_.UploadSingle(atlasSize_, atlasSize_, pixels_.data());
  glyphs_.clear();
  advances_.clear();
  penX_ = penY_ = 1;
  shelfH_ = 0;
  full_ = false;
  return true;
}

Font::Face* Font::FaceFor(bool bold) {
  if (faces_.empty()) return nullptr;
  return bold && faces_.size() > 1 ? faces_[1].get() : faces_[0].get();
}

float Font::Advance(char32_t cp, bool bold) {
  auto key = Key(cp, bold);
  if (auto it = advances_.find(key); it != advances_.end()) return it->second;
  Face* face = FaceFor(bold);
  float adv = 0;
  if (face) {
    int g = stbtt_FindGlyphIndex(&face->info, static_cast<int>(cp));
    if (g == 0 && cp != U' ') g = stbtt_FindGlyphIndex(&face->info, '?');
    int a = 0, lsb = 0;
    stbtt_GetGlyphHMetrics(&face->info, g, &a, &lsb);
    adv = static_cast<float>(a) * face->scale / kBasePixels;
  }
  if (cp < 0x20 && cp != U'\t') adv = 0;
  advances_.emplace(key, adv);
  return adv;
}

Font::Glyph Font::Rasterise(Face& face, char32_t cp) {
  Glyph g;
  int index = stbtt_FindGlyphIndex(&face.info, static_cast<int>(cp));
  if (index == 0) index = stbtt_FindGlyphIndex(&face.info, '?');
  int adv = 0, lsb = 0;
  stbtt_GetGlyphHMetrics(&face.info, index, &adv, &lsb);
  g.advance = static_cast<float>(adv) * face.scale / kBasePixels;
  if (cp < 0x20 || cp == U' ' || stbtt_IsGlyphEmpty(&face.info, index)) return g;
  int w = 0, h = 0, xoff = 0, yoff = 0;
  unsigned char* sdf = stbtt_GetGlyphSDF(&face.info, face.scale, index, kPadding, kOnEdge, kDistScale, &w, &h, &xoff, &yoff);
  if (!sdf || w <= 0 || h <= 0) {
    if (sdf) stbtt_FreeSDF(sdf, nullptr);
    return g;
  }
  if (penX_ + w + 1 >= atlasSize_) {
    penX_ = 1;
    penY_ += shelfH_ + 1;
    shelfH_ = 0;
  }
  if (penY_ + h + 1 >= atlasSize_) {
    if (!full_) engine::Log::Warning("Font: the glyph atlas is full; further characters are not drawn");
    full_ = true;
    stbtt_FreeSDF(sdf, nullptr);
    return g;
  }
  for (int row = 0; row < h; ++row)
    std::copy(sdf + static_cast<std::ptrdiff_t>(row) * w, sdf + static_cast<std::ptrdiff_t>(row + 1) * w,
              pixels_.begin() + static_cast<std::ptrdiff_t>(penY_ + row) * atlasSize_ + penX_);
  stbtt_FreeSDF(sdf, nullptr);
  dirty_.push_back({penX_, penY_, w, h});
  const float inv = 1.0f / kBasePixels, atlas = static_cast<float>(atlasSize_);
  g.x0 = static_cast<float>(xoff) * inv;
  g.y0 = static_cast<float>(yoff) * inv;
  g.x1 = static_cast<float>(xoff + w) * inv;
  g.y1 = static_cast<float>(yoff + h) * inv;
  g.u0 = static_cast<float>(penX_) / atlas;
  g.v0 = static_cast<float>(penY_) / atlas;
  g.u1 = static_cast<float>(penX_ + w) / atlas;
  g.v1 = static_cast<float>(penY_ + h) / atlas;
  g.visible = true;
  penX_ += w + 1;
  shelfH_ = std::max(shelfH_, h);
  return g;
}

const Font::Glyph& Font::Get(char32_t cp, bool bold) {
  static const Glyph kNone{};
  auto key = Key(cp, bold);
  if (auto it = glyphs_.find(key); it != glyphs_.end()) return it->second;
  Face* face = FaceFor(bold);
  if (!face) return kNone;
  return glyphs_.emplace(key, Rasterise(*face, cp)).first->second;
}

float Font::OutlineWidth(float pixels, float size) const {
  if (!(size > 0)) return 0;
  float atlasPixels = pixels * kBasePixels / size;
  return std::min(0.45f, atlasPixels * kDistScale / 255.0f);
}

void Font::Upload() {
  if (dirty_.empty()) return;
  // Rows of one shelf are contiguous in the CPU copy: upload the band they cover at once.
  int y0 = atlasSize_, y1 = 0;
  for (const Dirty& d : dirty_) {
    y0 = std::min(y0, d.y);
    y1 = std::max(y1, d.y + d.h);
  }
  atlas_.UpdateSingle(0, y0, atlasSize_, y1 - y0, pixels_.data() + static_cast<std::ptrdiff_t>(y0) * atlasSize_);
  dirty_.clear();
}

}  // namespace client
