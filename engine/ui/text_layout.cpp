/*
 * Turns styled runs into positioned lines in two stages. Text is first decoded and cut into word,
 * space and break tokens, measured through GlyphAdvanceOf; then the tokens are placed left to
 * right, and a word that would overflow starts a new line. Measurements come from one advance
 * function shared by the whole process, so a layout made before SetGlyphAdvance keeps its old
 * widths.
 */
#include "engine/ui/text_layout.hpp"

#include <algorithm>

#include "engine/render/sprite.hpp"
#include "engine/ui/ui_sprites.hpp"

namespace engine {

namespace {
GlyphAdvance& AdvanceSlot() {
  // Built on first use, so the setter can run even during another file's static initialisation.
  static GlyphAdvance fn;
  return fn;
}

// Fixed-pitch estimate for runs without a font: close to a sans face's average advance.
float EstimateAdvance(char32_t cp, float fontSize, bool bold) {
  float w;
  if (cp == U' ') w = 0.28f;
  else if (cp == U'\t') w = 1.12f;
  else if (cp < 0x20) w = 0;
  else if (cp >= 0x2E80) w = 1.0f;  // CJK and wider scripts
  else w = 0.55f;
  // A bold 'a' at size 20 gives 0.55 * 20 * 1.05 = 11.55.
  return w * fontSize * (bold ? 1.05f : 1.0f);
}

// Turns a code point back into the bytes DecodeUtf8 reads: U+00E9 becomes 0xC3 0xA9.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) out += static_cast<char>(cp);
  else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// A stretch of one kind from one run. A Word with empty text stands for a sprite; a Break has
// neither text nor width.
struct Token {
  enum class Kind { Word, Space, Break };
  Kind kind;
  int run;
  std::string text;
  float width;
};
}  // namespace

// An empty function brings the estimate back, because GlyphAdvanceOf tests the slot before calling
// it.
void SetGlyphAdvance(GlyphAdvance advance) { AdvanceSlot() = std::move(advance); }

float GlyphAdvanceOf(char32_t cp, float fontSize, bool bold, FontStyle style) {
  if (const GlyphAdvance& fn = AdvanceSlot()) return fn(cp, fontSize, bold, style);
  return EstimateAdvance(cp, fontSize, bold);
}

std::u32string DecodeUtf8(std::string_view s) {
  std::u32string out;
  std::size_t i = 0, n = s.size();
  while (i < n) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    int len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    // Catches a byte that cannot start a sequence and a sequence cut off by the end of the text,
    // so the loop below never reads past it.
    if (len == 0 || i + static_cast<std::size_t>(len) > n) {
      out += U'\uFFFD';
      ++i;
      continue;
    }
    char32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
    bool ok = true;
    for (int k = 1; k < len; ++k) {
      unsigned char cc = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
      if ((cc >> 6) != 0x2) {
        ok = false;
        break;
      }
      cp = (cp << 6) | (cc & 0x3F);
    }
    if (!ok) {
      out += U'\uFFFD';
      // Skips the lead byte alone, so what follows is read afresh: 0xE2 'A' 'B' gives U+FFFD, A,
      // B.
      ++i;
      continue;
    }
    out += cp;
    i += static_cast<std::size_t>(len);
  }
  return out;
}

TextLayout LayOutText(const std::vector<TextRun>& runs, float fontSize, float maxWidth, float lineSpacing) {
  std::vector<Token> tokens;
  for (std::size_t r = 0; r < runs.size(); ++r) {
    const TextRun& run = runs[r];
    int ri = static_cast<int>(r);
    if (run.kind == TextRun::Kind::Sprite) {
      float w = fontSize;
      if (auto sp = UiSprites::Find(run.spriteName, false)) {
        Vec2 px = sp->PixelSize();
        // A 64 x 32 picture at font size 20 is 40 wide; the height test avoids a division by zero.
        if (px.y > 0) w = fontSize * px.x / px.y;
      }
      tokens.push_back({Token::Kind::Word, ri, "", w});
      continue;
    }
    for (char32_t cp : DecodeUtf8(run.text)) {
      Token::Kind k = cp == U'\n' ? Token::Kind::Break : (cp == U' ' || cp == U'\t') ? Token::Kind::Space : Token::Kind::Word;
      float w = k == Token::Kind::Break ? 0 : GlyphAdvanceOf(cp, fontSize, run.bold, run.style);
      // Glue characters of the same kind and run into one token.
      if (k != Token::Kind::Break && !tokens.empty() && tokens.back().kind == k && tokens.back().run == ri) {
        AppendUtf8(tokens.back().text, cp);
        tokens.back().width += w;
      } else {
        Token t{k, ri, "", w};
        if (k != Token::Kind::Break) AppendUtf8(t.text, cp);
        tokens.push_back(std::move(t));
      }
    }
  }

  TextLayout out;
  out.lineHeight = fontSize * lineSpacing;
  if (tokens.empty()) return out;
  out.lines.emplace_back();
  float x = 0;
  auto place = [&](const Token& t) {
    TextLine& line = out.lines.back();
    // Pieces merge only when both hold text, so a sprite remains a piece of its own.
    if (!line.pieces.empty() && line.pieces.back().run == t.run && !t.text.empty() && !line.pieces.back().text.empty()) {
      line.pieces.back().text += t.text;
      line.pieces.back().width += t.width;
    } else {
      line.pieces.push_back({t.run, t.text, x, t.width});
    }
    x += t.width;
    // x moves on past spaces while the width catches up only at a word, which is what leaves
    // trailing spaces out.
    if (t.kind == Token::Kind::Word) line.width = x;
  };
  std::size_t i = 0;
  while (i < tokens.size()) {
    const Token& t = tokens[i];
    if (t.kind == Token::Kind::Break) {
      out.lines.emplace_back();
      x = 0;
      ++i;
      continue;
    }
    if (t.kind == Token::Kind::Space) {
      place(t);
      ++i;
      continue;
    }
    // A word: glued tokens up to the next space or break, across runs.
    std::size_t j = i;
    float w = 0;
    while (j < tokens.size() && tokens[j].kind == Token::Kind::Word) w += tokens[j++].width;
    // A line whose width is still 0 takes the word whatever its length, as wrapping there would
    // gain nothing. With maxWidth 100, x = 60 and w = 50, the end at 110 forces a new line; the
    // 1e-3 absorbs float rounding in the sums.
    if (maxWidth > 0 && out.lines.back().width > 0 && x + w > maxWidth + 1e-3f) {
      // Trailing spaces stay on the line they ended (they do not count in its width).
      out.lines.emplace_back();
      x = 0;
    }
    for (std::size_t k = i; k < j; ++k) place(tokens[k]);
    i = j;
  }
  for (const TextLine& l : out.lines) out.size.x = std::max(out.size.x, l.width);
  // A closing line break counts as one more line: "a\n" is two lines tall.
  out.size.y = out.lineHeight * static_cast<float>(out.lines.size());
  return out;
}

}  // namespace engine
