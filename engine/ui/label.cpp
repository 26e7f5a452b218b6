/*
 * Parses text into styled runs, breaks them into lines and places each line by the alignment. Runs
 * feeds Layout, and the resulting TextLayout is handed to LineOrigin to position its lines. Only
 * the runs are cached; the lines are laid out anew on each call.
 */
#include "engine/ui/label.hpp"

#include "engine/reflect/registry.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/ui/rect_layout.hpp"

namespace engine {

JP_REGISTER_COMPONENT(Label);

void Label::Describe(Fields& f) {
  f("text", text);
  f("fontSize", fontSize);
  f("alignment", alignment);
  f("wrapping", wrapping);
  f("richText", richText);
  f("bold", bold);
  f("fontStyle", fontStyle);
  f("lineSpacing", lineSpacing);
  DescribeGraphic(f);
}

const std::vector<TextRun>& Label::Runs() const {
  // Each field that shapes the runs is compared, so they can be assigned directly. Font size and
  // spacing are not needed here because Layout passes them on separately.
  if (!parsedOnce_ || parsedText_ != text || parsedRich_ != richText || parsedBold_ != bold || parsedStyle_ != fontStyle) {
    parsedOnce_ = true;
    parsedText_ = text;
    parsedRich_ = richText;
    parsedBold_ = bold;
    parsedStyle_ = fontStyle;
    if (richText) {
      runs_ = ParseRichText(text);
    } else {
      runs_.clear();
      if (!text.empty()) {
        TextRun r;
        r.text = text;
        runs_.push_back(std::move(r));
      }
    }
    for (TextRun& r : runs_) {
      r.bold = r.bold || bold;
      r.style = fontStyle;
    }
  }
  return runs_;
}

float Label::MaxWidth() const {
  const RectLayout* r = rectLayout();
  return wrapping && r ? r->size().x : 0;
}

TextLayout Label::Layout(float maxWidth) const { return LayOutText(Runs(), fontSize, maxWidth, lineSpacing); }
TextLayout Label::Layout() const { return Layout(MaxWidth()); }

Vec2 Label::LineOrigin(const TextLayout& layout, int index) const {
  const RectLayout* rl = rectLayout();
  Rect r = rl ? rl->rect() : Rect();
  // The enum runs row by row, three to a row: Right is 5, giving column 2 and row 1.
  int col = static_cast<int>(alignment) % 3, row = static_cast<int>(alignment) / 3;
  float lineW = index >= 0 && index < static_cast<int>(layout.lines.size()) ? layout.lines[static_cast<std::size_t>(index)].width : 0;
  float x = col == 0 ? r.xMin() : col == 1 ? r.center().x - lineW * 0.5f : r.xMax() - lineW;
  float top = row == 0 ? r.yMax() : row == 1 ? r.center().y + layout.size.y * 0.5f : r.yMin() + layout.size.y;
  return Vec2(x, top - layout.lineHeight * static_cast<float>(index + 1));
}

Vec2 Label::PreferredSize() const {
  Vec2 unwrapped = Layout(0).size;
  if (!wrapping) return unwrapped;
  return Vec2(unwrapped.x, Layout().size.y);
}

}  // namespace engine
