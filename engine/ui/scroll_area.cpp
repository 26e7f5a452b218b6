/*
 * Slides a content rectangle behind a viewport by drag, wheel, inertia or a position set from
 * code, and raises an event when the bounds change. Positions are compared in the viewport's local
 * space; a move is then converted to the content's parent space and added to its anchored
 * position. The late frame step measures or spends the velocity, clamps, and compares the bounds
 * with the last ones remembered. A frame that changed nothing records what it read, and later
 * frames are skipped while those inputs stay equal.
 */
#include "engine/ui/scroll_area.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/app/time.hpp"
#include "engine/reflect/registry.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/enabled_list.hpp"
#include "engine/ui/rect_layout.hpp"

namespace engine {

// After game code has moved or resized content this frame, before canvases lay out.
JP_REGISTER_COMPONENT(ScrollArea, 9000);

namespace {
// The tolerance keeps rounding noise in recomputed corners from counting as a change.
bool Near(const Rect& a, const Rect& b) {
  constexpr float e = 1e-3f;
  return std::fabs(a.x - b.x) < e && std::fabs(a.y - b.y) < e && std::fabs(a.width - b.width) < e &&
         std::fabs(a.height - b.height) < e;
}
}  // namespace

void ScrollArea::Describe(Fields& f) {
  f("content", content);
  f("viewport", viewport);
  f("horizontal", horizontal);
  f("vertical", vertical);
  f("movementType", movementType);
  f("inertia", inertia);
  f("decelerationRate", decelerationRate);
  f("wheelStep", wheelStep);
  f("onValueChanged", onValueChanged);
  f.Action("StopMovement", &ScrollArea::StopMovement);
}

RectLayout* ScrollArea::ViewportRect() const {
  if (RectLayout* v = viewport.Get()) return v;
  return KeptComponent(ownRect_);
}

Rect ScrollArea::ViewBounds() const {
  RectLayout* v = ViewportRect();
  return v ? v->rect() : Rect();
}

// Takes the box around all four corners, so rotated or scaled content is measured by its extent in
// the viewport. Gives a zero rect when either layout is missing.
Rect ScrollArea::ContentBounds() const {
  RectLayout* c = content.Get();
  RectLayout* v = ViewportRect();
  if (!c || !v || !v->transform()) return Rect();
  Vec2 lo(INFINITY), hi(-INFINITY);
  const Mat4 toView = v->transform()->worldToLocal();
  for (const Vec3& w : c->WorldCorners()) {
    Vec2 p(Vec3(toView * Vec4(w, 1)));
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  Rect view = v->rect();
  // Content 100 high with pivot y 1 in a view of 300 has a `diff` of 200: the low edge drops by
  // 200 and the top stays, so short content rests at the top.
  for (int i = 0; i < 2; ++i) {
    float diff = view.size()[i] - (hi[i] - lo[i]);
    if (diff > 0) {
      lo[i] -= diff * c->pivot[i];
      hi[i] += diff * (1 - c->pivot[i]);
    }
  }
  return Rect::MinMax(lo, hi);
}

// The viewport goes first because content below it in the hierarchy takes its world position from
// it.
void ScrollArea::SyncLayouts() {
  if (RectLayout* v = ViewportRect()) v->Apply();
  if (RectLayout* c = content.Get()) c->Apply();
}

Vec2 ScrollArea::NormalizedPosition() const {
  Rect c = ContentBounds(), v = ViewBounds();
  Vec2 out;
  for (int i = 0; i < 2; ++i) {
    // With a view from 0 to 300 and content from -700 to 300, 700 is hidden and the result is (0 +
    // 700) / 700 = 1, the top. When nothing is hidden the division is avoided and the answer is
    // just 0 or 1.
    float hidden = c.size()[i] - v.size()[i];
    if (hidden <= 1e-4f) out[i] = v.min()[i] > c.min()[i] + 1e-4f ? 1.0f : 0.0f;
    else out[i] = (v.min()[i] - c.min()[i]) / hidden;
  }
  return out;
}

// The inverse of NormalizedPosition: with 700 hidden and the view at 0, a value of 0.5 puts the
// low edge at -350. Values outside 0 to 1 are not limited here, and the axis switches are not
// consulted.
bool ScrollArea::SetAxis(int axis, float value) {
  if (!std::isfinite(value) || !content) return false;
  Rect c = ContentBounds(), v = ViewBounds();
  float hidden = c.size()[axis] - v.size()[axis];
  float newMin = v.min()[axis] - value * hidden;
  float delta = newMin - c.min()[axis];
  if (std::fabs(delta) < 1e-4f) return false;
  Vec2 d(0);
  d[axis] = delta;
  MoveContent(d);
  return true;
}

void ScrollArea::SetNormalizedPosition(const Vec2& p) {
  hasSettled_ = false;
  SyncLayouts();
  bool moved = SetAxis(0, p.x);
  // SetAxis stands left of `||` so that the second axis is moved even when the first one already
  // was.
  moved = SetAxis(1, p.y) || moved;
  if (moved || Changed()) {
    // Remembered before the event, so the next late frame does not report the same bounds again.
    Remember();
    onValueChanged.Invoke();
  }
}

void ScrollArea::SetHorizontalNormalizedPosition(float x) { SetNormalizedPosition(Vec2(x, NormalizedPosition().y)); }
void ScrollArea::SetVerticalNormalizedPosition(float y) { SetNormalizedPosition(Vec2(NormalizedPosition().x, y)); }

void ScrollArea::MoveContent(const Vec2& viewDelta) {
  RectLayout* c = content.Get();
  RectLayout* v = ViewportRect();
  if (!c || !v || !v->transform()) return;
  hasSettled_ = false;
  Transform* parent = c->transform()->parent();
  // Converting two points and subtracting cancels the translation and leaves rotation and scale.
  // If the parent is scaled by 2 within the viewport, a move of 10 becomes 5.
  Vec3 w0 = v->transform()->TransformPoint(Vec3(0));
  Vec3 w1 = v->transform()->TransformPoint(Vec3(viewDelta, 0));
  Vec3 d = parent ? parent->InverseTransformPoint(w1) - parent->InverseTransformPoint(w0) : w1 - w0;
  // Takes over a position that code wrote to the Transform; changing `anchoredPosition` first
  // would make the layout ignore that write.
  c->Apply();
  c->SetAnchoredPosition(c->anchoredPosition + Vec2(d));
}

// The move that closes a gap at an edge: content starting at 40 in a view starting at 0 gives -40.
// ContentBounds is at least as large as the view, so closing one gap cannot open the opposite one.
Vec2 ScrollArea::ClampOffset(const Rect& c, const Rect& v) const {
  Vec2 off(0);
  for (int i = 0; i < 2; ++i) {
    if (!(i == 0 ? horizontal : vertical)) continue;
    if (c.min()[i] > v.min()[i]) off[i] = v.min()[i] - c.min()[i];
    else if (c.max()[i] < v.max()[i]) off[i] = v.max()[i] - c.max()[i];
  }
  return off;
}

void ScrollArea::OnBeginDrag(const DragEvent& e) {
  RectLayout* v = ViewportRect();
  Vec2 local;
  if (!content || !v || !v->ScreenPointToLocal(e.position, local)) return;
  SyncLayouts();
  dragging_ = true;
  velocity = Vec2(0);
  dragStartLocal_ = local;
  dragStartMin_ = ContentBounds().min();
}

void ScrollArea::OnDrag(const DragEvent& e) {
  RectLayout* v = ViewportRect();
  Vec2 local;
  if (!dragging_ || !v || !v->ScreenPointToLocal(e.position, local)) return;
  Vec2 delta = local - dragStartLocal_;
  if (!horizontal) delta.x = 0;
  if (!vertical) delta.y = 0;
  // Aims at start plus pointer travel, not at the last position, so errors and clamping do not add
  // up. From -100 with the pointer 30 further the target is -70; content now at -90 moves 20.
  Vec2 move = dragStartMin_ + delta - ContentBounds().min();
  // Needed again because code may have moved the content on a locked axis since the drag began.
  if (!horizontal) move.x = 0;
  if (!vertical) move.y = 0;
  MoveContent(move);
  if (movementType == ScrollMovement::Clamped) MoveContent(ClampOffset());
}

// The velocity is left alone, so the late frame can glide on with it.
void ScrollArea::OnEndDrag(const DragEvent&) { dragging_ = false; }

void ScrollArea::Scroll(const Vec2& notches) {
  if (dragging_) return;
  // Turning the wheel up shows what is above: the content moves down.
  Vec2 move(horizontal ? -notches.x * wheelStep : 0.0f, vertical ? -notches.y * wheelStep : 0.0f);
  if (move == Vec2(0)) return;
  StopMovement();
  MoveContent(move);
  if (movementType != ScrollMovement::Unrestricted) MoveContent(ClampOffset());
  onValueChanged.Invoke();
}

void ScrollArea::OnEnabled() {
  hasSettled_ = false;
  EnabledList<ScrollArea>::Add(this);
  SyncLayouts();
  // Makes the present bounds the baseline, so enabling alone raises no event.
  Remember();
}

void ScrollArea::OnDisabled() {
  EnabledList<ScrollArea>::Remove(this);
  hasSettled_ = false;
  dragging_ = false;
  velocity = Vec2(0);
}

// The order is fixed because SameInputs compares the lists position by position.
void ScrollArea::ReadInputs(RectLayout& c, RectLayout& v, std::vector<float>& values) const {
  values.clear();
  c.AppendRectInputs(values);
  // The content usually sits right in the viewport, whose chain is then read already.
  constexpr float kViewportIsParent = 3;
  if (c.parentLayout() == &v) values.push_back(kViewportIsParent);
  else v.AppendRectInputs(values);
  // Where each stands: a position written from code is taken over by the next layout pass.
  values.insert(values.end(), {c.anchoredPosition.x, c.anchoredPosition.y, v.anchoredPosition.x,
                               v.anchoredPosition.y, static_cast<float>(horizontal), static_cast<float>(vertical),
                               static_cast<float>(movementType)});
}

bool ScrollArea::SameInputs() {
  RectLayout* c = content.Get();
  RectLayout* v = ViewportRect();
  if (!hasSettled_ || !c || !v || !c->transform() || !v->transform()) return false;
  // The Life handles tell a layout from a new one in the same memory (the kept refs hold theirs).
  if (c->LifeHandle() != settled_.content.LifeHandle() || v->LifeHandle() != settled_.viewport.LifeHandle())
    return false;
  // World versions change with any pose above either of them too (and read 0 while dirty).
  if (c->transform()->WorldVersion() != settled_.contentVersion ||
      v->transform()->WorldVersion() != settled_.viewportVersion)
    return false;
  // `scratch_` keeps its capacity between frames, which avoids repeated allocation. The bitwise
  // comparison can at worst cost an extra frame, as when 0 turns into -0.
  ReadInputs(*c, *v, scratch_);
  return scratch_.size() == settled_.values.size() &&
         std::memcmp(scratch_.data(), settled_.values.data(), scratch_.size() * sizeof(float)) == 0;
}

void ScrollArea::KeepInputs() {
  // Cleared first, so an early return leaves no half-filled record in use.
  hasSettled_ = false;
  RectLayout* c = content.Get();
  RectLayout* v = ViewportRect();
  if (!c || !v || !c->transform() || !v->transform()) return;
  settled_.contentVersion = c->transform()->WorldVersion();
  settled_.viewportVersion = v->transform()->WorldVersion();
  // A version of 0 means the pose is dirty, which could not reveal a later change.
  if (settled_.contentVersion == 0 || settled_.viewportVersion == 0) return;
  settled_.content = Ref<RectLayout>(c);
  settled_.viewport = Ref<RectLayout>(v);
  ReadInputs(*c, *v, settled_.values);
  hasSettled_ = true;
}

void ScrollArea::OnLateFrame() {
  if (!content) return;
  if (!dragging_ && velocity == Vec2(0) && SameInputs()) return;
  hasSettled_ = false;
  bool quiet = true;
  SyncLayouts();
  // Every canvas's scroll areas run this each frame; the bounds change only when the content
  // moves here, so they are worked out again only then.
  Rect c = ContentBounds(), v = ViewBounds();
  // Moves the content, refreshes both bounds for the steps below and marks the frame as not quiet.
  const auto move = [&](const Vec2& d) {
    quiet = false;
    MoveContent(d);
    c = ContentBounds();
    v = ViewBounds();
  };
  float dt = Time::unscaledDeltaTime();
  if (dragging_) {
    // Blends towards the speed since the last frame, by a sixth at 60 frames per second. The cap
    // at 1 prevents overshoot in a long frame, and a pointer held still lets the speed fade before
    // release.
    if (dt > 0 && inertia) {
      Vec2 now = c.min();
      Vec2 instant = (now - prevMin_) / dt;
      velocity += (instant - velocity) * std::min(1.0f, dt * 10);
    }
  } else if (velocity != Vec2(0)) {
    if (!inertia) {
      velocity = Vec2(0);
    } else {
      // The power makes the decay independent of frame rate: at 0.135, half a second keeps about
      // 0.367, and two of those keep 0.135.
      float keep = std::pow(std::clamp(decelerationRate, 0.0f, 1.0f), dt);
      Vec2 step(0);
      for (int i = 0; i < 2; ++i) {
        velocity[i] *= keep;
        // Decay alone would approach zero very slowly; stopping below 1 unit per second lets the
        // area settle.
        if (std::fabs(velocity[i]) < 1 || !(i == 0 ? horizontal : vertical)) velocity[i] = 0;
        step[i] = velocity[i] * dt;
      }
      if (step != Vec2(0)) move(step);
    }
  }
  // OnDrag clamps for itself. This also catches content that code moved or resized, and stops the
  // glide only on the axis that met an edge.
  if (movementType == ScrollMovement::Clamped && !dragging_) {
    Vec2 off = ClampOffset(c, v);
    if (off != Vec2(0)) {
      move(off);
      if (off.x != 0) velocity.x = 0;
      if (off.y != 0) velocity.y = 0;
    }
  }
  if (Changed(c, v)) {
    Remember(c, v);
    onValueChanged.Invoke();
  } else {
    // `prevContent_` stays at the last reported bounds, so drift too small for one frame adds up
    // until it is reported. `prevMin_` follows every processed frame because the drag speed is
    // measured from it.
    prevMin_ = c.min();
    if (quiet && !dragging_ && velocity == Vec2(0)) KeepInputs();
  }
}

void ScrollArea::Remember(const Rect& c, const Rect& v) {
  prevContent_ = c;
  prevView_ = v;
  prevMin_ = prevContent_.min();
  hasPrev_ = true;
}

bool ScrollArea::Changed(const Rect& c, const Rect& v) const {
  // With nothing remembered yet there is no baseline, so this counts as a change.
  if (!hasPrev_) return true;
  return !Near(c, prevContent_) || !Near(v, prevView_);
}

}  // namespace engine
