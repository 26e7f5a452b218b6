#pragma once
#include <vector>

#include "engine/scene/component.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/rect_layout.hpp"

namespace engine {

// Overrides what layout groups and size fitters see of one element.
class LayoutElement : public Component {
  JP_COMPONENT(LayoutElement)
 public:
  bool ignoreLayout = false;     // groups leave this child where it is
  float preferredWidth = -1;     // below 0: not overridden
  float preferredHeight = -1;

  void Describe(Fields& f) override;
};

// Lines up the active children of its object, top to bottom or left to right, in sibling order.
// Children are anchored at the group's upper-left corner and placed with their sizes; with
// `controlChildWidth`/`controlChildHeight` a child takes its preferred size on that axis, and
// with `expandChildWidth`/`expandChildHeight` it stretches across the group's inner size on the
// cross axis. `childAlignment` places the block inside the group.
class LayoutGroup : public Component {
 public:
  float paddingLeft = 0;
  float paddingRight = 0;
  float paddingTop = 0;
  float paddingBottom = 0;
  float spacing = 0;
  TextAlignment childAlignment = TextAlignment::TopLeft;
  bool controlChildWidth = false;
  bool controlChildHeight = false;
  bool expandChildWidth = false;
  bool expandChildHeight = false;

  void Describe(Fields& f) override;
  virtual LayoutAxis axis() const = 0;

  std::vector<RectLayout*> LayoutChildren() const;
  Vec2 PreferredSize() const;
  void Arrange();

 private:
  Vec2 ChildSize(RectLayout& child, const Vec2& inner) const;
};

class VerticalLayoutGroup : public LayoutGroup {
  JP_COMPONENT(VerticalLayoutGroup)
 public:
  LayoutAxis axis() const override { return LayoutAxis::Vertical; }
};

class HorizontalLayoutGroup : public LayoutGroup {
  JP_COMPONENT(HorizontalLayoutGroup)
 public:
  LayoutAxis axis() const override { return LayoutAxis::Horizontal; }
};

enum class FitMode { Unconstrained = 0, PreferredSize = 1 };

// Sizes its own rect to its content: a layout group's children, a label's text or an image's
// picture on the same object.
class ContentSizeFitter : public Component {
  JP_COMPONENT(ContentSizeFitter)
 public:
  FitMode horizontalFit = FitMode::Unconstrained;
  FitMode verticalFit = FitMode::Unconstrained;

  void Describe(Fields& f) override;
  void Fit();
};

// What an element would like to be: a LayoutElement's overrides, else its layout group's, else
// its label's or image's, else its current size.
Vec2 PreferredSizeOf(const RectLayout& element);

}  // namespace engine
