/*
 * Measures elements and lines up a group's children in a row or column. PreferredSizeOf and
 * LayoutGroup::PreferredSize call each other, so nested groups are measured from the inside out.
 * Arrange uses the same child sizes as PreferredSize, then writes anchors, size and position to
 * each child. ContentSizeFitter applies the measured size to its own rectangle.
 */
#include "engine/ui/layout_group.hpp"

#include <algorithm>

#include "engine/reflect/registry.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/ui/graphic.hpp"

namespace engine {

JP_REGISTER_COMPONENT(LayoutElement);
JP_REGISTER_COMPONENT(VerticalLayoutGroup);
JP_REGISTER_COMPONENT(HorizontalLayoutGroup);
JP_REGISTER_COMPONENT(ContentSizeFitter);

void LayoutElement::Describe(Fields& f) {
  f("ignoreLayout", ignoreLayout);
  f("preferredWidth", preferredWidth);
  f("preferredHeight", preferredHeight);
}

Vec2 PreferredSizeOf(const RectLayout& element) {
  const RectLayout::Siblings& s = element.LayoutSiblings();
  Vec2 size;
  // A group outranks a graphic on the same object, so a panel with a background image is measured
  // by its children. Disabled components are passed over.
  if (LayoutGroup* g = s.group.Get(); g && g->enabled()) size = g->PreferredSize();
  else if (Graphic* gr = s.graphic.Get(); gr && gr->enabled()) size = gr->PreferredSize();
  else size = element.size();
  if (LayoutElement* le = s.element.Get(); le && le->enabled()) {
    // Each axis is overridden on its own; 0 is a real size, and only negative values mean unset.
    if (le->preferredWidth >= 0) size.x = le->preferredWidth;
    if (le->preferredHeight >= 0) size.y = le->preferredHeight;
  }
  return size;
}

void LayoutGroup::Describe(Fields& f) {
  f("paddingLeft", paddingLeft);
  f("paddingRight", paddingRight);
  f("paddingTop", paddingTop);
  f("paddingBottom", paddingBottom);
  f("spacing", spacing);
  f("childAlignment", childAlignment);
  f("controlChildWidth", controlChildWidth);
  f("controlChildHeight", controlChildHeight);
  f("expandChildWidth", expandChildWidth);
  f("expandChildHeight", expandChildHeight);
}

std::vector<RectLayout*> LayoutGroup::LayoutChildren() const {
  std::vector<RectLayout*> out;
  const Transform* t = transform();
  if (!t) return out;
  for (Transform* c : t->children()) {
    SceneObject* o = c->sceneObject();
    if (!o->activeSelf()) continue;
    RectLayout* r = o->GetComponent<RectLayout>();
    if (!r) continue;
    if (LayoutElement* le = r->LayoutSiblings().element.Get(); le && le->enabled() && le->ignoreLayout) continue;
    out.push_back(r);
  }
  return out;
}

Vec2 LayoutGroup::ChildSize(RectLayout& child, const Vec2& inner) const {
  Vec2 pref = PreferredSizeOf(child);
  Vec2 s = child.size();
  if (controlChildWidth) s.x = pref.x;
  if (controlChildHeight) s.y = pref.y;
  // Expanding works only across the line of children, and replaces a controlled size there. A
  // vertical group therefore ignores `expandChildHeight`.
  int cross = axis() == LayoutAxis::Vertical ? 0 : 1;
  if (cross == 0 && expandChildWidth) s.x = inner.x;
  if (cross == 1 && expandChildHeight) s.y = inner.y;
  return s;
}

Vec2 LayoutGroup::PreferredSize() const {
  const RectLayout* self = GetComponent<RectLayout>();
  Vec2 pad(paddingLeft + paddingRight, paddingTop + paddingBottom);
  Vec2 inner = self ? self->size() - pad : Vec2(0);
  int along = axis() == LayoutAxis::Vertical ? 1 : 0, cross = 1 - along;
  auto children = LayoutChildren();
  Vec2 total(0);
  for (RectLayout* c : children) {
    Vec2 s = ChildSize(*c, inner);
    total[along] += s[along];
    total[cross] = std::max(total[cross], s[cross]);
  }
  // The check for children matters: size() is unsigned, so 0 - 1 would wrap to a huge gap count.
  if (!children.empty()) total[along] += spacing * static_cast<float>(children.size() - 1);
  return total + pad;
}

void LayoutGroup::Arrange() {
  RectLayout* self = GetComponent<RectLayout>();
  if (!self) return;
  Vec2 size = self->size();
  Vec2 inner = size - Vec2(paddingLeft + paddingRight, paddingTop + paddingBottom);
  int along = axis() == LayoutAxis::Vertical ? 1 : 0, cross = 1 - along;
  // Sizes are gathered in a first pass because the starting point depends on the length of the
  // whole block.
  auto children = LayoutChildren();
  std::vector<Vec2> sizes;
  float block = 0;
  for (RectLayout* c : children) {
    sizes.push_back(ChildSize(*c, inner));
    block += sizes.back()[along];
  }
  if (!children.empty()) block += spacing * static_cast<float>(children.size() - 1);

  int col = static_cast<int>(childAlignment) % 3, row = static_cast<int>(childAlignment) / 3;
  // Offsets from the upper-left inner corner: x grows right, y grows down.
  auto place = [](int slot, float room, float used) { return slot == 0 ? 0.0f : slot == 1 ? (room - used) * 0.5f : room - used; };
  float cursor = along == 1 ? place(row, inner.y, block) : place(col, inner.x, block);
  for (std::size_t i = 0; i < children.size(); ++i) {
    RectLayout* c = children[i];
    Vec2 s = sizes[i];
    Vec2 offset;  // from the inner upper-left corner to the child's upper-left corner
    offset[along] = cursor;
    // Across the line each child is aligned by its own size, not as part of the block.
    offset[cross] = cross == 0 ? place(col, inner.x, s.x) : place(row, inner.y, s.y);
    cursor += s[along] + spacing;
    // With both anchors at one point the parent's size drops out, so `sizeDelta` is the child's
    // full size. The anchors must be set before SetAnchoredPosition, which places the Transform by
    // them.
    c->anchorMin = c->anchorMax = Vec2(0, 1);
    c->sizeDelta = s;
    float left = paddingLeft + offset.x, top = paddingTop + offset.y;
    // Converts the upper-left corner to the pivot, and y from down to up: left 10, top 5, size
    // 40x20 and a centred pivot give (30, -15).
    c->SetAnchoredPosition(Vec2(left + c->pivot.x * s.x, -(top + (1 - c->pivot.y) * s.y)));
  }
}

void ContentSizeFitter::Describe(Fields& f) {
  f("horizontalFit", horizontalFit);
  f("verticalFit", verticalFit);
}

void ContentSizeFitter::Fit() {
  RectLayout* self = GetComponent<RectLayout>();
  if (!self) return;
  // An axis left unconstrained is not written, so its size stays with whoever set it.
  if (horizontalFit == FitMode::PreferredSize)
    self->SetSizeWithCurrentAnchors(LayoutAxis::Horizontal, PreferredSizeOf(*self).x);
  // Height after width, so wrapped text measures at its new width.
  if (verticalFit == FitMode::PreferredSize)
    self->SetSizeWithCurrentAnchors(LayoutAxis::Vertical, PreferredSizeOf(*self).y);
}

}  // namespace engine
