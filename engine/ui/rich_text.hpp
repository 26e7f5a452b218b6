#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.hpp"

namespace engine {

// Which face a run is drawn in: the body face, or the rounded title face for headings and
// numbers.
enum class FontStyle { Body = 0, Title = 1 };

// One stretch of a label in one style: text, or a sprite drawn inline at the text's size.
struct TextRun {
  enum class Kind { Text, Sprite };
  Kind kind = Kind::Text;
  std::string text;        // UTF-8 (text runs)
  std::string spriteName;  // sprite runs: the sprite's name (UiSprites), may be empty
  int spriteIndex = 0;     // sprite runs: the index the tag gave
  std::optional<Color> color;  // unset: the label's colour
  bool bold = false;
  bool italic = false;
  FontStyle style = FontStyle::Body;

  friend bool operator==(const TextRun&, const TextRun&) = default;
};

// Splits a label's text into runs. Tags: <sprite="Name" index=N>, <sprite name="Name">,
// <sprite index=N>, <sprite=N>; <color=#rgb|#rrggbb|#rrggbbaa|name> ... </color> (nested);
// <b>...</b>, <i>...</i>; <br> for a line break. A tag that is not understood stays as text, as
// players would see it; closing tags without an opening one are dropped.
std::vector<TextRun> ParseRichText(std::string_view text);
// The same text with every understood tag removed (sprites dropped).
std::string StripRichText(std::string_view text);
// "#rgb", "#rrggbb", "#rrggbbaa" or a few colour names ("red", "white"...).
std::optional<Color> ParseColorText(std::string_view text);

}  // namespace engine
