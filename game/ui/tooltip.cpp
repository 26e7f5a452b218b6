/*
 * Runs a tooltip as a routine spread over several frames: fill and place it, let the layout
 * settle, pull it back inside the canvas, wait, then hide it. The bubble's own active flag is the
 * only record of being shown, so Show starts nothing while that flag is set.
 */
#include "game/ui/tooltip.hpp"

#include "engine/app/app.hpp"
#include "engine/reflect/registry.hpp"
#include "engine/scene/scene.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/rect_layout.hpp"

namespace park {

JP_REGISTER_COMPONENT(Tooltip);

Tooltip* Tooltip::Instance() {
  if (!instance && engine::App::HasCurrent()) instance = engine::App::Current().scene().FindObjectOfType<Tooltip>();
  return instance.Get();
}

void Tooltip::Describe(engine::Fields& f) {
  f("tooltip", tooltip);
  f("content", content);
  f("point", point);
}

void Tooltip::OnDestroyed() {
  // Only the cached tooltip empties the cache; destroying another one leaves it in place.
  if (instance.LifeHandle() == LifeHandle()) instance.Reset();
}

bool Tooltip::IsShown() const {
  const engine::RectLayout* bubble = tooltip.Get();
  return bubble && bubble->sceneObject()->activeSelf();
}

void Tooltip::Show(const std::string& text, const engine::Vec3& target, float time, Complete complete) {
  if (IsShown()) return;
  StartRoutine(ShowRoutine(text, target, time, std::move(complete)));
}

// Text, target and callback are taken by value because the routine goes on after Show has
// returned.
engine::Routine Tooltip::ShowRoutine(std::string text, engine::Vec3 target, float time, Complete complete) {
  if (engine::Label* label = content.Get()) label->SetText(text);
  if (engine::RectLayout* marker = point.Get()) marker->sceneObject()->SetActive(true);
  if (engine::RectLayout* bubble = tooltip.Get()) bubble->sceneObject()->SetActive(true);
  transform()->SetPosition(target);
  co_await engine::EndOfFrame();

  // Shown again so that its layout is rebuilt around the new text.
  if (engine::RectLayout* bubble = tooltip.Get()) {
    bubble->sceneObject()->SetActive(false);
    bubble->sceneObject()->SetActive(true);
  }
  co_await engine::EndOfFrame();

  // Needs the bubble's final width, so it comes after the rebuilt layout has had a frame.
  KeepInside();
  if (engine::RectLayout* marker = point.Get()) {
    // Moving the tooltip may carry the marker along; its x goes back to the target, while y and z
    // stay.
    engine::Vec3 p = marker->transform()->position();
    p.x = target.x;
    marker->transform()->SetPosition(p);
  }
  co_await engine::Seconds(time);

  if (engine::RectLayout* bubble = tooltip.Get()) bubble->sceneObject()->SetActive(false);
  if (engine::RectLayout* marker = point.Get()) marker->sceneObject()->SetActive(false);
  // Runs once the bubble is hidden, so the callback can call Show again at once.
  if (complete) complete();
}

void Tooltip::KeepInside() {
  engine::RectLayout* self = GetComponent<engine::RectLayout>();
  engine::RectLayout* bubble = tooltip.Get();
  engine::Label* label = content.Get();
  engine::RectLayout* textRect = label ? label->rectLayout() : nullptr;
  engine::Canvas* canvas = textRect ? textRect->canvas() : nullptr;
  if (!self || !bubble || !canvas) return;
  // The canvas is taken to span -h to h. With a width of 1000, h is 500; a bubble 200 wide at x
  // 450 ends at 550, so it moves left by 50 to x 400.
  const float h = canvas->CanvasSize().x * 0.5f;
  const float x = self->anchoredPosition.x;
  const float w = bubble->size().x;
  const float right = x + w * 0.5f;
  const float left = x - w * 0.5f;
  engine::Vec2 p = self->anchoredPosition;
  if (right - h > 0) p.x -= right - h;
  else if (left + h < 0) p.x += -(left + h);
  else return;
  self->SetAnchoredPosition(p);
}

}  // namespace park
