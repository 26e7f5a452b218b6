/*
 * Computes rectangles from anchors, pivot and size, and keeps the Transform's position in step
 * with them. Sizes are worked out on demand by walking up the parents until a root screen canvas
 * or the top is reached, while positions are pushed to the Transform by Apply. Setters therefore
 * end in Apply; code that assigns the fields directly must call it or ApplyWithin for the object
 * to move. The screen functions go through the Transform and, for world-space canvases, the
 * camera.
 */
#include "engine/ui/rect_layout.hpp"

#include <cmath>

#include "engine/reflect/registry.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/layout_group.hpp"

namespace engine {

JP_REGISTER_COMPONENT(RectLayout);

void RectLayout::Describe(Fields& f) {
  f("anchorMin", anchorMin);
  f("anchorMax", anchorMax);
  f("pivot", pivot);
  f("anchoredPosition", anchoredPosition);
  f("sizeDelta", sizeDelta);
}

// The cached parent is checked against the current Transform parent, so moving the object
// elsewhere needs no notice. A parent without a layout is searched again on each call.
RectLayout* RectLayout::parentLayout() const {
  const Transform* t = transform();
  const Transform* p = t ? t->parent() : nullptr;
  if (!p) return nullptr;
  // A live cached layout still on that parent is the answer; anything else is looked up again.
  if (p == parentTransform_)
    if (RectLayout* r = parent_.Get(); r && r->transform() == p) return r;
  RectLayout* r = p->sceneObject()->GetComponent<RectLayout>();
  parentTransform_ = p;
  parent_ = Ref<RectLayout>(r);
  return r;
}

const RectLayout::Siblings& RectLayout::LayoutSiblings() const {
  SceneObject* o = sceneObject();
  if (!o) return siblings_;
  // Tells a reference whose component is gone from one that was never set; the second is normal
  // and must not force a rescan.
  auto lost = [](const auto& r) { return r.IsAssigned() && !r; };
  // The count catches added and removed components. A swap that leaves the count equal is caught
  // by the lost reference, if the removed one was cached.
  if (siblingsCount_ != o->components().size() || lost(siblings_.graphic) || lost(siblings_.group) ||
      lost(siblings_.element) || lost(siblings_.fitter)) {
    siblings_ = Siblings{};
    for (auto& c : o->components()) {
      Component* p = c.get();
      if (!p->IsAlive()) continue;
      // The first live component of each kind wins.
      if (!siblings_.graphic)
        if (auto* g = dynamic_cast<Graphic*>(p)) siblings_.graphic = Ref<Graphic>(g);
      if (!siblings_.group)
        if (auto* g = dynamic_cast<LayoutGroup*>(p)) siblings_.group = Ref<LayoutGroup>(g);
      if (!siblings_.element)
        if (auto* e = dynamic_cast<LayoutElement*>(p)) siblings_.element = Ref<LayoutElement>(e);
      if (!siblings_.fitter)
        if (auto* f = dynamic_cast<ContentSizeFitter*>(p)) siblings_.fitter = Ref<ContentSizeFitter>(f);
    }
    siblingsCount_ = o->components().size();
  }
  return siblings_;
}

Rect RectLayout::parentRect() const {
  if (RectLayout* p = parentLayout()) return p->rect();
  return Rect();
}

namespace {
// A root screen canvas is the screen, whatever its fields say.
bool RootScreenRect(const Ref<Canvas>& own, Rect& out) {
  Canvas* c = own.Get();
  if (!c || c->renderMode != CanvasRenderMode::ScreenSpace || !c->IsRoot()) return false;
  Vec2 s = c->CanvasSize();
  // Centred on the local origin: an 800x600 canvas gives x from -400 to 400 and y from -300 to
  // 300.
  out = Rect(-s.x * 0.5f, -s.y * 0.5f, s.x, s.y);
  return true;
}
}  // namespace

Rect RectLayout::rect() const {
  Rect screen;
  if (RootScreenRect(ownCanvas_, screen)) return screen;
  Rect p = parentRect();
  // The anchors take a share of the parent and `sizeDelta` adds to it: 400 wide with anchors 0.25
  // and 0.75 and a delta of -20 gives 180.
  Vec2 size = p.size() * (anchorMax - anchorMin) + sizeDelta;
  // The local origin is the pivot, so a centred pivot puts the lower-left corner at minus half the
  // size.
  return Rect(-pivot.x * size.x, -pivot.y * size.y, size.x, size.y);
}

// Gives the same result as rect() for a parent rectangle the caller supplies, without walking up
// the tree.
Rect RectLayout::RectWithin(const Rect& p) const {
  Rect screen;
  if (RootScreenRect(ownCanvas_, screen)) return screen;
  Vec2 size = p.size() * (anchorMax - anchorMin) + sizeDelta;
  return Rect(-pivot.x * size.x, -pivot.y * size.y, size.x, size.y);
}

void RectLayout::AppendRectInputs(std::vector<float>& out) const {
  // Tags keep two chains of different shapes from giving the same list.
  constexpr float kFields = 0, kCanvas = 1, kTop = 2;
  // Lists the values rect() depends on, from this rectangle upwards. `anchoredPosition` is left
  // out because it moves a rectangle without changing its local extent.
  for (const RectLayout* r = this; r; r = r->parentLayout()) {
    if (r->ownCanvas_.Get()) {
      // A canvas may stand for the screen: its rect says all that the ones below read of it.
      const Rect own = r->rect();
      out.insert(out.end(), {kCanvas, own.x, own.y, own.width, own.height});
      return;
    }
    out.insert(out.end(), {kFields, r->anchorMin.x, r->anchorMin.y, r->anchorMax.x, r->anchorMax.y, r->pivot.x,
                           r->pivot.y, r->sizeDelta.x, r->sizeDelta.y});
  }
  out.push_back(kTop);
}

Vec2 RectLayout::AnchorReference(const Rect& parent) const {
  // The point in the parent that `anchoredPosition` is measured from: anchors 0 and 1 with a pivot
  // of 0.5 give the parent's centre.
  Vec2 a = anchorMin + (anchorMax - anchorMin) * pivot;
  return parent.min() + parent.size() * a;
}

void RectLayout::Apply() {
  if (!transform() || !parentLayout()) return;  // a root rectangle stays where its object is
  ApplyWithin(parentRect());
}

void RectLayout::ApplyWithin(const Rect& p) {
  Transform* t = transform();
  if (!t) return;
  Vec3 lp = t->localPosition();
  // If the field is unchanged but the Transform is not where it was last put, the move is taken
  // over into the field. With the reference at 100 and the field at 10, x was written as 110; a
  // move to 130 makes the field 30. If the field changed too, the field wins.
  if (written_ && anchoredPosition == lastAnchored_ && (lp.x != lastWritten_.x || lp.y != lastWritten_.y))
    anchoredPosition = Vec2(lp.x, lp.y) - AnchorReference(p);  // code moved the Transform
  Vec2 pos = AnchorReference(p) + anchoredPosition;
  // Depth is not part of the layout, so z is passed through.
  t->SetLocalPosition(Vec3(pos, lp.z));
  written_ = true;
  lastWritten_ = pos;
  lastAnchored_ = anchoredPosition;
}

void RectLayout::SetAnchoredPosition(const Vec2& p) {
  anchoredPosition = p;
  Apply();
}

void RectLayout::SetSizeDelta(const Vec2& s) {
  sizeDelta = s;
  Apply();
}

void RectLayout::SetSizeWithCurrentAnchors(LayoutAxis axis, float size) {
  int i = static_cast<int>(axis);
  Rect p = parentRect();
  // Solves the formula in rect() for `sizeDelta`: a width of 200 in a 400 wide parent with anchors
  // 0.5 apart needs 0.
  sizeDelta[i] = size - p.size()[i] * (anchorMax[i] - anchorMin[i]);
  Apply();
}

std::array<Vec3, 4> RectLayout::WorldCorners() const {
  Rect r = rect();
  std::array<Vec3, 4> local{Vec3(r.xMin(), r.yMin(), 0), Vec3(r.xMin(), r.yMax(), 0), Vec3(r.xMax(), r.yMax(), 0),
                            Vec3(r.xMax(), r.yMin(), 0)};
  const Transform* t = transform();
  if (!t) return local;
  for (Vec3& v : local) v = t->TransformPoint(v);
  return local;
}

Rect RectLayout::ScreenRect() const {
  auto corners = WorldCorners();
  Canvas* root = rootCanvas();
  Camera* cam = root && root->renderMode == CanvasRenderMode::WorldSpace ? root->EventCamera() : nullptr;
  // Starting inside out lets the first corner set both bounds. The result is an upright box, so a
  // rotated rectangle gets one larger than itself.
  Vec2 lo(INFINITY), hi(-INFINITY);
  for (const Vec3& w : corners) {
    // Without a camera, world x and y are taken as screen coordinates.
    Vec2 s = cam ? Vec2(cam->WorldToScreenPoint(w)) : Vec2(w);
    lo = glm::min(lo, s);
    hi = glm::max(hi, s);
  }
  return Rect::MinMax(lo, hi);
}

Canvas* RectLayout::canvas() const {
  SceneObject* o = sceneObject();
  return o ? o->GetComponentInParent<Canvas>() : nullptr;
}

Canvas* RectLayout::rootCanvas() const {
  Canvas* c = canvas();
  return c ? c->rootCanvas() : nullptr;
}

bool RectLayout::ScreenPointToLocal(const Vec2& screen, Vec2& local) const {
  return ScreenPointToLocal(screen, local, rootCanvas());
}

bool RectLayout::ContainsScreenPoint(const Vec2& screen, const Canvas* root) const {
  Vec2 local;
  return ScreenPointToLocal(screen, local, root) && rect().Contains(local);
}

// `local` is written only on success; on false it keeps the caller's value.
bool RectLayout::ScreenPointToLocal(const Vec2& screen, Vec2& local, const Canvas* root) const {
  const Transform* t = transform();
  if (!t) return false;
  if (!root || root->renderMode == CanvasRenderMode::ScreenSpace) {
    local = Vec2(t->InverseTransformPoint(Vec3(screen, 0)));
    return true;
  }
  Camera* cam = root->EventCamera();
  if (!cam) return false;
  Ray ray = cam->ScreenPointToRay(screen);
  Vec3 normal = t->rotation() * Vec3(0, 0, 1);
  float denom = glm::dot(ray.direction, normal);
  // A ray almost parallel to the rectangle's plane has no usable crossing, and dividing would blow
  // up.
  if (std::fabs(denom) < 1e-6f) return false;
  // Distance along the ray to the plane: from z -10 looking along +z at a plane at z 0, it is 10.
  // A negative distance lies behind the ray's start and is refused.
  float dist = glm::dot(t->position() - ray.origin, normal) / denom;
  if (dist < 0) return false;
  local = Vec2(t->InverseTransformPoint(ray.GetPoint(dist)));
  return true;
}

bool RectLayout::ContainsScreenPoint(const Vec2& screen) const { return ContainsScreenPoint(screen, rootCanvas()); }

}  // namespace engine
