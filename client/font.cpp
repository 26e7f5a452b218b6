/*
 * Loads up to four TrueType faces and turns their glyphs into signed distance fields packed into
 * one single-channel atlas in CPU memory. Load swaps the faces, clears both caches and the packing
 * state, and prewarms printable ASCII on several threads. Get answers from the glyph cache or
 * renders and places the glyph, while Advance measures text through a cache of its own. Placed
 * glyphs reach the texture only through Upload, which needs a GL context and belongs between a
 * frame's Get calls and the draw that samples the atlas.
 */
#include "client/font.hpp"

#include <algorithm>
#include <fstream>
#include <future>
#include <iterator>
#include <thread>

#include "engine/core/jobs.hpp"
#include "engine/core/log.hpp"

#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>

namespace client {
namespace {
// Glyphs are rasterised at this height; the distance field carries them to any size.
constexpr float kBasePixels = 40.0f;
constexpr int kPadding = 6;
constexpr unsigned char kOnEdge = 128;
// The field falls from 128 on the outline to 0 at 6 pixels outside it (6 * 21.33 = 128), so it
// runs out exactly at the edge of the padding.
constexpr float kDistScale = 128.0f / kPadding;  // field value per atlas pixel

std::uint64_t Key(char32_t cp, int slot) { return (static_cast<std::uint64_t>(slot) << 32) | cp; }
}  // namespace

// stb_truetype keeps a pointer to the file bytes inside info, so data must stay alive and
// unchanged as long as info is used.
struct Font::Face {
  std::vector<unsigned char> data;
  stbtt_fontinfo info{};
  float scale = 1;  // font units to base pixels
  int slot = 0;
};

struct Font::Bitmap {
  char32_t codepoint = 0;
  int slot = 0;
  float advance = 0;
  int width = 0, height = 0, xoff = 0, yoff = 0;
  std::vector<unsigned char> pixels;  // empty for a glyph with nothing to draw
};

Font::Font() = default;
Font::~Font() = default;

// Only the regular face is required: if it fails, the return comes before any member is touched
// and an earlier font stays in place.
bool Font::Load(const std::string& regularPath, const std::string& boldPath, std::string& error,
                const std::string& titleRegularPath, const std::string& titleBoldPath) {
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
  // Heights at font size 1. The scale makes ascent minus descent 40 pixels: with 1500 and -500
  // font units it is 0.02, giving 0.75 and -0.25.
  auto metrics = [&](const Face& face, int i) {
    int asc = 0, desc = 0, gap = 0;
    stbtt_GetFontVMetrics(&face.info, &asc, &desc, &gap);
    ascent_[i] = static_cast<float>(asc) * face.scale / kBasePixels;
    descent_[i] = static_cast<float>(desc) * face.scale / kBasePixels;
  };
  metrics(*regular, 0);
  metrics(*regular, 1);
  // Without this, a slot whose new path is empty or unreadable would keep the previous font's
  // face.
  for (auto& f : faces_) f.reset();
  faces_[0] = std::move(regular);
  std::string boldError;
  if (auto bold = boldPath.empty() ? nullptr : open(boldPath, boldError)) {
    bold->slot = 1;
    faces_[1] = std::move(bold);
  } else if (!boldPath.empty()) {
    engine::Log::Warning("Font: " + boldError + "; bold text uses the regular face");
  }
  std::string titleError;
  if (auto title = titleRegularPath.empty() ? nullptr : open(titleRegularPath, titleError)) {
    title->slot = 2;
    metrics(*title, 1);
    faces_[2] = std::move(title);
    std::string unused;
    if (auto titleBold = titleBoldPath.empty() ? nullptr : open(titleBoldPath, unused)) {
      titleBold->slot = 3;
      faces_[3] = std::move(titleBold);
    }
  } else if (!titleRegularPath.empty()) {
    engine::Log::Warning("Font: " + titleError + "; titles and numbers use the body face");
  }

  // Cached glyphs hold coordinates into the old atlas, so pixels, caches and packing pen are reset
  // together, before Prewarm packs anew.
  pixels_.assign(static_cast<std::size_t>(atlasSize_) * static_cast<std::size_t>(atlasSize_), 0);
  atlasUploaded_ = false;
  dirty_.clear();
  glyphs_.clear();
  advances_.clear();
  penX_ = penY_ = 1;
  shelfH_ = 0;
  full_ = false;
  Prewarm();
  return true;
}

// A bold title without its own face stays in slot 2 rather than taking the body's bold.
int Font::SlotFor(bool bold, bool title) const {
  int base = title && faces_[2] ? 2 : 0;
  return bold && faces_[base + 1] ? base + 1 : base;
}

float Font::Advance(char32_t cp, bool bold, bool title) {
  const int slot = SlotFor(bold, title);
  auto key = Key(cp, slot);
  if (auto it = advances_.find(key); it != advances_.end()) return it->second;
  Face* face = faces_[slot].get();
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

Font::Bitmap Font::Render(const Face& face, char32_t cp) {
  Bitmap b;
  b.codepoint = cp;
  b.slot = face.slot;
  int index = stbtt_FindGlyphIndex(&face.info, static_cast<int>(cp));
  if (index == 0) index = stbtt_FindGlyphIndex(&face.info, '?');
  int adv = 0, lsb = 0;
  stbtt_GetGlyphHMetrics(&face.info, index, &adv, &lsb);
  b.advance = static_cast<float>(adv) * face.scale / kBasePixels;
  // Keeps the advance but no pixels; Place turns that into an invisible glyph that still has its
  // width.
  if (cp < 0x20 || cp == U' ' || stbtt_IsGlyphEmpty(&face.info, index)) return b;
  unsigned char* sdf = stbtt_GetGlyphSDF(&face.info, face.scale, index, kPadding, kOnEdge, kDistScale, &b.width, &b.height, &b.xoff, &b.yoff);
  if (sdf && b.width > 0 && b.height > 0)
    b.pixels.assign(sdf, sdf + static_cast<std::ptrdiff_t>(b.width) * b.height);
  if (sdf) stbtt_FreeSDF(sdf, nullptr);
  return b;
}

Font::Glyph Font::Place(const Bitmap& b) {
  Glyph g;
  g.advance = b.advance;
  if (b.pixels.empty()) return g;
  const int w = b.width, h = b.height;
  // Starts a new shelf when the glyph and its one-pixel gap do not fit: at width 30 in 2048, penX_
  // 2016 still fits and 2017 wraps.
  if (penX_ + w + 1 >= atlasSize_) {
    penX_ = 1;
    penY_ += shelfH_ + 1;
    shelfH_ = 0;
  }
  if (penY_ + h + 1 >= atlasSize_) {
    if (!full_) engine::Log::Warning("Font: the glyph atlas is full; further characters are not drawn");
    full_ = true;
    // The callers cache this invisible glyph, so the character keeps its advance and is not tried
    // again until the next Load.
    return g;
  }
  for (int row = 0; row < h; ++row)
    std::copy(b.pixels.begin() + static_cast<std::ptrdiff_t>(row) * w, b.pixels.begin() + static_cast<std::ptrdiff_t>(row + 1) * w,
              pixels_.begin() + static_cast<std::ptrdiff_t>(penY_ + row) * atlasSize_ + penX_);
  dirty_.push_back({penX_, penY_, w, h});
  const float inv = 1.0f / kBasePixels, atlas = static_cast<float>(atlasSize_);
  g.x0 = static_cast<float>(b.xoff) * inv;
  g.y0 = static_cast<float>(b.yoff) * inv;
  g.x1 = static_cast<float>(b.xoff + w) * inv;
  g.y1 = static_cast<float>(b.yoff + h) * inv;
  g.u0 = static_cast<float>(penX_) / atlas;
  g.v0 = static_cast<float>(penY_) / atlas;
  g.u1 = static_cast<float>(penX_ + w) / atlas;
  g.v1 = static_cast<float>(penY_ + h) / atlas;
  g.visible = true;
  // The empty column keeps linear filtering from blending in the neighbouring glyph.
  penX_ += w + 1;
  shelfH_ = std::max(shelfH_, h);
  return g;
}

Font::Glyph Font::Rasterise(Face& face, char32_t cp) { return Place(Render(face, cp)); }

void Font::Prewarm() {
  std::vector<std::pair<const Face*, char32_t>> work;
  for (const auto& face : faces_)
    if (face)
      for (char32_t cp = 33; cp < 127; ++cp) work.push_back({face.get(), cp});
  const std::size_t threads = std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 8);
  std::vector<std::future<std::vector<Bitmap>>> jobs;
  // The work is dealt out in strides: with 8 workers, the first renders items 0, 8, 16 and so on.
  // The list is only read, so no lock is needed.
  for (std::size_t t = 0; t < threads; ++t)
    jobs.push_back(std::async(engine::kJobLaunch, [&work, t, threads] {
      std::vector<Bitmap> out;
      for (std::size_t i = t; i < work.size(); i += threads) out.push_back(Render(*work[i].first, work[i].second));
      return out;
    }));
  // Placing stays on the calling thread, as it moves the shared pen and writes pixels_.
  for (auto& job : jobs)
    for (const Bitmap& b : job.get()) glyphs_.emplace(Key(b.codepoint, b.slot), Place(b));
}

// The reference points into the map: it survives later insertions, but not the next Load, which
// clears glyphs_.
const Font::Glyph& Font::Get(char32_t cp, bool bold, bool title) {
  static const Glyph kNone{};
  const int slot = SlotFor(bold, title);
  auto key = Key(cp, slot);
  if (auto it = glyphs_.find(key); it != glyphs_.end()) return it->second;
  Face* face = faces_[slot].get();
  if (!face) return kNone;
  return glyphs_.emplace(key, Rasterise(*face, cp)).first->second;
}

// Converts screen pixels to atlas pixels, then to the 0..1 range of a sampled texel: 2 pixels at
// size 20 are 4 atlas pixels, and 4 * 21.33 / 255 = 0.33. The cap stays below the glyph edge's own
// value of 128 / 255, about 0.5.
float Font::OutlineWidth(float pixels, float size) const {
  if (!(size > 0)) return 0;
  float atlasPixels = pixels * kBasePixels / size;
  return std::min(0.45f, atlasPixels * kDistScale / 255.0f);
}

void Font::Upload() {
  if (!atlasUploaded_ && !pixels_.empty()) {
    atlas_.UploadSingle(atlasSize_, atlasSize_, pixels_.data());
    atlasUploaded_ = true;
    dirty_.clear();
    return;
  }
  if (dirty_.empty()) return;
  // Rows of one shelf are contiguous in the CPU copy: upload the band they cover at once.
  int y0 = atlasSize_, y1 = 0;
  for (const Dirty& d : dirty_) {
    y0 = std::min(y0, d.y);
    y1 = std::max(y1, d.y + d.h);
  }
  // Full-width rows match the layout of pixels_, so no row stride has to be set.
  atlas_.UpdateSingle(0, y0, atlasSize_, y1 - y0, pixels_.data() + static_cast<std::ptrdiff_t>(y0) * atlasSize_);
  dirty_.clear();
}

}  // namespace client
