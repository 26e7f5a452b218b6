#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/ui/rich_text.hpp"

namespace engine {

// A piece of one run placed on a line; `text` is empty for a sprite.
struct TextPiece {
  int run = 0;
  std::string text;
  float x = 0;  // from the line's start
  float width = 0;
};

struct TextLine {
  std::vector<TextPiece> pieces;
  float width = 0;  // without trailing spaces
};

struct TextLayout {
  std::vector<TextLine> lines;
  float lineHeight = 0;
  Vec2 size{0, 0};  // widest line, lines times line height
};

// Horizontal advance of one code point at a font size, in a face. The client installs its font's metrics
// so that layout and drawing agree; headless runs use a fixed-pitch estimate.
using GlyphAdvance = std::function<float(char32_t codePoint, float fontSize, bool bold, FontStyle style)>;
void SetGlyphAdvance(GlyphAdvance advance);
float GlyphAdvanceOf(char32_t codePoint, float fontSize, bool bold, FontStyle style = FontStyle::Body);

// Breaks runs into lines: at line breaks, and at spaces when a word would pass `maxWidth`
// (0 or less: no wrapping). A word longer than the width keeps a line to itself. Sprites are as
// tall as the text and as wide as their picture's aspect gives (square when unknown).
TextLayout LayOutText(const std::vector<TextRun>& runs, float fontSize, float maxWidth, float lineSpacing = 1.2f);

// Decodes UTF-8; bad bytes read as U+FFFD.
std::u32string DecodeUtf8(std::string_view s);

}  // namespace engine
