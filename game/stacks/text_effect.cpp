/*
 * Runs a floating label from start to removal. Initialize starts the rise and the delayed fades
 * together and picks exactly one way to destroy the object, depending on whether a label and an
 * icon exist; SetContent changes only the words and leaves the running tweens alone.
 */
#include "game/stacks/text_effect.hpp"

#include "engine/reflect/registry.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "engine/scene/scene.hpp"
#include "engine/tween/tween.hpp"
#include "engine/ui/world_label.hpp"

namespace park {

JP_REGISTER_COMPONENT(TextEffect);

void TextEffect::Describe(engine::Fields& f) {
  f("text", text);
  f("spriteRenderer", spriteRenderer);
  f("height", height);
  f("time", time);
  f("delay", delay);
}

void TextEffect::SetContent(const std::string& content) {
  if (engine::WorldLabel* label = text.Get()) label->SetText(content);
}

void TextEffect::Initialize(const std::string& content) {
  engine::Transform* t = transform();
  // The callback holds a reference it checks, so an object destroyed before its fade ends is left
  // alone.
  engine::Ref<engine::SceneObject> self(sceneObject());
  auto destroySelf = [self] {
    if (engine::SceneObject* obj = self.Get())
      if (engine::Scene* s = obj->scene()) s->Destroy(obj);
  };

  engine::Tween::MoveLocalAxis(t, 1, t->localPosition().y + height, time).SetEase(engine::Ease::OutBack);

  engine::WorldLabel* label = text.Get();
  engine::SpriteRenderer* icon = spriteRenderer.Get();
  if (label) {
    label->SetText(content);
    engine::Tween fade = engine::Tween::Fade(label, 0.0f, time).SetDelay(delay);
    // Without an icon the text's own fade ends its life.
    if (!icon) fade.OnComplete(destroySelf);
  }
  if (icon) engine::Tween::Fade(icon, 0.0f, time).SetDelay(delay).OnComplete(destroySelf);
  // With nothing to fade there is no completion to wait for, so the destruction is timed to the
  // same moment: 0.5 + 1 = 1.5 seconds with the defaults.
  if (!label && !icon)
    if (engine::Scene* s = scene()) s->Destroy(sceneObject(), static_cast<double>(delay) + time);
}

}  // namespace park
