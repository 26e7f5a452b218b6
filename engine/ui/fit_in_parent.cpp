#include "engine/ui/fit_in_parent.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/reflect/registry.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/transform.hpp"
#include "engine/ui/rect_layout.hpp"

namespace engine {

// Before the canvases lay out (10000), so the scale is drawn in the frame it is set.
JP_REGISTER_COMPONENT(FitInParent, 9500);

void FitInParent::Describe(Fields& f) {
  f("margin", margin);
  f("maxScale", maxScale);
  f("minScale", minScale);
}

void FitInParent::ReadInputs(const RectLayout& self, std::vector<float>& out) const {
  out.clear();
  self.AppendRectInputs(out);
  const Vec3 scale = transform()->localScale();
  out.insert(out.end(), {margin, maxScale, minScale, scale.x, scale.y, scale.z});
}

void FitInParent::Fit() {
  RectLayout* self = KeptComponent(ownRect_);
  if (!self || !self->parentLayout()) return;
  if (hasSettled_ && self->LifeHandle() == settledLayout_.LifeHandle()) {
    ReadInputs(*self, scratch_);
    if (scratch_.size() == settled_.size() &&
        std::memcmp(scratch_.data(), settled_.data(), scratch_.size() * sizeof(float)) == 0)
      return;
  }
  hasSettled_ = false;
  Transform* t = transform();
  const Vec2 naturalBefore = natural_, cutBefore = cut_, sizeBefore = self->sizeDelta;
  const bool hasCutBefore = hasCut_;
  const Vec3 positionBefore = t->localPosition(), scaleBefore = t->localScale();
  FitOnce(*self);
  // Nothing written and nothing of its own changed: the same inputs would give the same again.
  const auto same = [](const auto& a, const auto& b) { return std::memcmp(&a, &b, sizeof(a)) == 0; };
  if (same(positionBefore, t->localPosition()) && same(scaleBefore, t->localScale()) &&
      same(sizeBefore, self->sizeDelta) && same(naturalBefore, natural_) && same(cutBefore, cut_) &&
      hasCutBefore == hasCut_) {
    settledLayout_ = Ref<RectLayout>(self);
    ReadInputs(*self, settled_);
    hasSettled_ = true;
  }
}

void FitInParent::FitOnce(RectLayout& layout) {
  RectLayout* self = &layout;
  // A size someone else set since the last cut is the new natural one.
  if (!hasCut_ || self->sizeDelta != cut_) natural_ = self->sizeDelta;
  const bool cuttable = self->anchorMin == self->anchorMax;
  const Rect parent = self->parentRect();
  const Vec2 size = cuttable ? natural_ : self->rect().size();
  if (!(size.x > 0) || !(size.y > 0) || !(parent.width > 0) || !(parent.height > 0)) return;
  // Measured from where the rectangle's centre stands, so one placed off centre fits too: it
  // shrinks about its centre.
  const float room = std::max(0.0f, margin);
  const Vec2 centre = self->RectWithin(parent).center();
  const float halfW = std::max(1.0f, std::min(centre.x - parent.x, parent.xMax() - centre.x) - room);
  const float halfH = std::max(1.0f, std::min(centre.y - parent.y, parent.yMax() - centre.y) - room);
  const float top = maxScale > 0 ? maxScale : 1.0f;
  float scale = std::min({top, 2 * halfW / size.x, 2 * halfH / size.y});
  if (cuttable && minScale > 0) scale = std::max(scale, std::min(minScale, top));
  if (!std::isfinite(scale) || scale <= 0.01f) scale = 0.01f;
  Transform* t = transform();
  if (t->localScale() != Vec3(scale, scale, 1)) t->SetLocalScale(Vec3(scale, scale, 1));
  if (!cuttable) return;
  const Vec2 cut(std::min(size.x, 2 * halfW / scale), std::min(size.y, 2 * halfH / scale));
  if (self->sizeDelta != cut) self->SetSizeDelta(cut);
  cut_ = cut;
  hasCut_ = true;
}

}  // namespace engine
