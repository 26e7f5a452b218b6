#pragma once
#include <string>
#include <vector>

#include "engine/ui/graphic.hpp"
#include "engine/ui/text_layout.hpp"

namespace engine {

enum class TextAlignment { TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight };

// Text on a canvas, laid out inside its RectLayout. With `richText` the text's tags become runs
// (inline sprites, colours, bold); without it the text shows as written.
class Label : public Graphic {
  JP_COMPONENT(Label)
 public:
  std::string text;
  float fontSize = 36;
  TextAlignment alignment = TextAlignment::Center;
  bool wrapping = true;
  bool richText = true;
  bool bold = false;
  // Titles and numbers take the rounded title face; body text the plain one.
  FontStyle fontStyle = FontStyle::Body;
  float lineSpacing = 1.2f;  // line height in font sizes

  void Describe(Fields& f) override;

  void SetText(std::string value) { text = std::move(value); }
  // The parsed runs of the current text (parsed again only when the text changes).
  const std::vector<TextRun>& Runs() const;
  // Lines within `maxWidth` (0: no wrapping).
  TextLayout Layout(float maxWidth) const;
  // Lines as drawn: wrapped at the rect's width when `wrapping`.
  TextLayout Layout() const;
  // Where line `index` of `layout` starts inside the rect (rect-local, baseline-free: the
  // line's lower-left corner), following the alignment.
  Vec2 LineOrigin(const TextLayout& layout, int index) const;
  // Unwrapped width; height at the rect's current width when wrapping.
  Vec2 PreferredSize() const override;
  virtual float MaxWidth() const;

 private:
  mutable std::string parsedText_;
  mutable bool parsedRich_ = false;
  mutable bool parsedBold_ = false;
  mutable FontStyle parsedStyle_ = FontStyle::Body;
  mutable bool parsedOnce_ = false;
  mutable std::vector<TextRun> runs_;
};

}  // namespace engine
