#pragma once
#include <string>

#include "engine/scene/component.hpp"

namespace engine {
class SpriteRenderer;
class WorldLabel;
}  // namespace engine

namespace park {

// The floating text over a character that collects money: it rises, fades and destroys itself.
// With the defaults it lives 1.5 seconds.
class TextEffect : public engine::Component {
  JP_COMPONENT(TextEffect)
 public:
  engine::Ref<engine::WorldLabel> text;
  // The icon shown with the text; may be absent.
  engine::Ref<engine::SpriteRenderer> spriteRenderer;
  // Rise distance.
  float height = 1;
  // Duration of the rise and of each fade.
  float time = 1;
  // Delay before the fades start.
  float delay = 0.5f;

  void Describe(engine::Fields& f) override;

  void Initialize(const std::string& content);
  // Replaces the text while it rises (bills collected in a quick run add up in one text).
  void SetContent(const std::string& content);
};

}  // namespace park
