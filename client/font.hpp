#pragma once
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "client/gl.hpp"

namespace client {

// The game's text faces as signed-distance glyphs in one atlas, so text stays sharp at any size
// and can carry an outline: the body face (regular and bold) and a rounded title face for
// headings and numbers. Glyphs are rasterised on first use, which keeps
// start-up short; metrics for layout never touch the atlas.
class Font {
 public:
  // Metrics and atlas coordinates of one glyph. Positions are per unit of font size, relative to
  // the pen on the baseline, y down.
  struct Glyph {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
    float advance = 0;
    bool visible = false;  // has pixels (a space has none)
  };

  Font();
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  // The bold face may be missing: bold text then uses the regular one. Without title faces
  // (empty paths) title text uses the body faces; an unreadable title file does the same after
  // one warning. Needs no GL context (the atlas goes to the GPU on the first Upload), so it may
  // run on another thread while the window opens.
  bool Load(const std::string& regularPath, const std::string& boldPath, std::string& error,
            const std::string& titleRegularPath = "", const std::string& titleBoldPath = "");
  bool loaded() const { return faces_[0] != nullptr; }
  bool hasTitleFace() const { return faces_[2] != nullptr; }

  // Horizontal advance at font size 1.
  float Advance(char32_t codepoint, bool bold, bool title = false);
  // The glyph with its atlas place (rasterised now if it was not yet).
  const Glyph& Get(char32_t codepoint, bool bold, bool title = false);
  // Per unit size of the face text of this kind is drawn with.
  float ascent(bool title = false) const { return ascent_[title && hasTitleFace() ? 1 : 0]; }    // positive
  float descent(bool title = false) const { return descent_[title && hasTitleFace() ? 1 : 0]; }  // negative
  // Width of the outline for text of `size` pixels that wants `pixels` of outline, in the
  // distance units the shader reads.
  float OutlineWidth(float pixels, float size) const;

  // Sends glyphs rasterised since the last call to the GPU.
  void Upload();
  const GlTexture& atlas() const { return atlas_; }
  int glyphCount() const { return static_cast<int>(glyphs_.size()); }

 private:
  struct Face;
  struct Bitmap;
  // Slots: 0 regular, 1 bold, 2 title, 3 title bold.
  int SlotFor(bool bold, bool title) const;
  Glyph Rasterise(Face& face, char32_t codepoint);
  // The distance field of one glyph (no atlas state touched, so threads may share the work).
  static Bitmap Render(const Face& face, char32_t codepoint);
  Glyph Place(const Bitmap& bitmap);
  // Printable ASCII of every face, rendered on several threads at load time: the first frame
  // then only packs what it needs from memory.
  void Prewarm();
  std::unique_ptr<Face> faces_[4];
  std::unordered_map<std::uint64_t, Glyph> glyphs_;
  std::unordered_map<std::uint64_t, float> advances_;
  float ascent_[2] = {0.8f, 0.8f}, descent_[2] = {-0.2f, -0.2f};
  // Atlas packing (shelves).
  int atlasSize_ = 2048;
  int penX_ = 1, penY_ = 1, shelfH_ = 0;
  bool full_ = false;
  std::vector<unsigned char> pixels_;
  bool atlasUploaded_ = false;
  struct Dirty {
    int x, y, w, h;
  };
  std::vector<Dirty> dirty_;
  GlTexture atlas_;
};

}  // namespace client
