/*
 * Fits a root screen canvas to the window and hands the tree under a root canvas to the UI system
 * for layout. Waking makes sure the object has a RectLayout and links it back to the canvas. After
 * that, late frames that are drawn run UpdateLayout on root canvases, while nested ones leave it
 * to their root. ScaleFactor supplies both the transform's scale and CanvasSize, so the two agree.
 */
#include "engine/ui/canvas.hpp"

#include <algorithm>
#include <cmath>

#include "engine/app/app.hpp"
#include "engine/platform/screen.hpp"
#include "engine/reflect/registry.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/enabled_list.hpp"
#include "engine/ui/rect_layout.hpp"
#include "engine/ui/ui_system.hpp"

namespace engine {

// Lays out after the game's late-frame code has moved things, so what the client draws is current.
JP_REGISTER_COMPONENT(Canvas, 10000);

void Canvas::Describe(Fields& f) {
  f("renderMode", renderMode);
  f("scaleMode", scaleMode);
  f("referenceResolution", referenceResolution);
  f("matchWidthOrHeight", matchWidthOrHeight);
  f("scaleFactor", scaleFactor);
  f("minScale", minScale);
  f("worldScale", worldScale);
  f("sortingOrder", sortingOrder);
  f("worldCamera", worldCamera);
}

bool Canvas::IsRoot() const {
  const Transform* t = transform();
  for (const Transform* p = t ? t->parent() : nullptr; p; p = p->parent())
    if (p->sceneObject()->GetComponent<Canvas>()) return false;
  return true;
}

Canvas* Canvas::rootCanvas() {
  Canvas* root = this;
  const Transform* t = transform();
  // Does not stop at the first canvas found: a higher one replaces it, so the topmost wins.
  for (const Transform* p = t ? t->parent() : nullptr; p; p = p->parent())
    if (Canvas* c = p->sceneObject()->GetComponent<Canvas>()) root = c;
  return root;
}

float Canvas::ScaleFactor() const {
  if (renderMode == CanvasRenderMode::WorldSpace) return 1;
  if (scaleMode == CanvasScaleMode::ConstantPixelSize) return scaleFactor > 0 ? scaleFactor : 1;
  // Written as a negated test so NaN is turned away along with zero and negatives, before the
  // divisions below.
  if (!(referenceResolution.x > 0) || !(referenceResolution.y > 0)) return 1;
  ScaleKey key{Screen::width(), Screen::height(), referenceResolution, matchWidthOrHeight, Screen::dpi(), scaleMode, minScale};
  // The fresh key's width of -1 matches no real screen, so the first call computes.
  if (key == scaleKey_) return scale_;
  if (scaleMode == CanvasScaleMode::FitScreen) {
    const float fit = std::min(static_cast<float>(key.w) / referenceResolution.x, static_cast<float>(key.h) / referenceResolution.y);
    // Denser screens than the default get bigger units; sparser ones (desktop monitors, seen from
    // further away) keep the default.
    const float density = std::clamp(key.dpi / Screen::kDefaultDpi, 1.0f, 4.0f);
    // With minScale 0.3 at twice the default dpi the floor is 0.6: a 540x960 window over 1080x1920
    // would fit at 0.5 but gets 0.6, leaving 900x1600 units.
    const float floor = std::isfinite(minScale) && minScale > 0 ? minScale * density : 0.0f;
    scaleKey_ = key;
    scale_ = std::max(fit, floor);
    return scale_;
  }
  // Blend in log space, so matching halfway between a wide and a tall screen stays symmetric.
  float m = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
  float lw = std::log2(static_cast<float>(key.w) / referenceResolution.x);
  float lh = std::log2(static_cast<float>(key.h) / referenceResolution.y);
  scaleKey_ = key;
  // At twice the reference width and half its height, m = 0.5 gives 2^0 = 1, where a plain average
  // would give 1.25.
  scale_ = std::exp2(lw + (lh - lw) * m);
  return scale_;
}

Vec2 Canvas::CanvasSize() const {
  if (renderMode == CanvasRenderMode::ScreenSpace) {
    float s = ScaleFactor();
    return Vec2(static_cast<float>(Screen::width()) / s, static_cast<float>(Screen::height()) / s);
  }
  const RectLayout* r = GetComponent<RectLayout>();
  return r ? r->size() : Vec2(0);
}

Camera* Canvas::EventCamera() const {
  if (Camera* c = worldCamera.Get()) return c;
  return Camera::Main();
}

void Canvas::OnWake() {
  SceneObject* o = sceneObject();
  RectLayout* r = o->GetComponent<RectLayout>();
  if (!r) r = o->AddComponent<RectLayout>();
  r->ownCanvas_ = Ref<Canvas>(this);
  // Roots only: a nested canvas inherits its parent's scale, and 0.01 would multiply into 0.0001.
  if (renderMode == CanvasRenderMode::WorldSpace && IsRoot() && worldScale > 0)
    transform()->SetLocalScale(Vec3(worldScale));
}

void Canvas::OnEnabled() { EnabledList<Canvas>::Add(this); }
void Canvas::OnDisabled() { EnabledList<Canvas>::Remove(this); }

void Canvas::OnLateFrame() {
  if (IsRoot() && App::Drawing()) UpdateLayout();
}

void Canvas::UpdateLayout() {
  if (IsRoot() && renderMode == CanvasRenderMode::ScreenSpace) {
    // Written only on change, so a still screen does not make every UI matrix recompute.
    Transform* t = transform();
    float s = ScaleFactor();
    Vec3 centre(static_cast<float>(Screen::width()) * 0.5f, static_cast<float>(Screen::height()) * 0.5f, 0);
    if (t->position() != centre) t->SetPosition(centre);
    if (t->rotation() != QuatIdentity()) t->SetRotation(QuatIdentity());
    if (t->localScale() != Vec3(s, s, 1)) t->SetLocalScale(Vec3(s, s, 1));
  }
  UiSystem::LayoutTree(*sceneObject(), layoutCache_);
}

}  // namespace engine
