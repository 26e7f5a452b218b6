#pragma once
#include <functional>
#include <string>

#include "engine/core/math.hpp"
#include "engine/scene/component.hpp"

namespace engine {
class Label;
class RectLayout;
}  // namespace engine

namespace park {

// A bubble with a text over a point of the screen, kept inside the canvas horizontally, with a
// pointer marker under it; it hides itself after a while.
class Tooltip : public engine::Component {
  JP_COMPONENT(Tooltip)
 public:
  using Complete = std::function<void()>;

  // The bubble panel.
  engine::Ref<engine::RectLayout> tooltip;
  // The bubble text.
  engine::Ref<engine::Label> content;
  // The pointer marker under the bubble.
  engine::Ref<engine::RectLayout> point;

  // The scene's tooltip: the cached one, else the first found (null when there is none).
  static Tooltip* Instance();

  void Describe(engine::Fields& f) override;
  void OnDestroyed() override;

  // Ignored while a bubble is shown (its `complete` then never runs).
  void Show(const std::string& text, const engine::Vec3& target, float time, Complete complete = nullptr);
  bool IsShown() const;

 private:
  engine::Routine ShowRoutine(std::string text, engine::Vec3 target, float time, Complete complete);
  // Moves the bubble back inside the canvas horizontally.
  void KeepInside();
  inline static engine::Ref<Tooltip> instance;
};

}  // namespace park
