#pragma once
#include <memory>

#include "engine/scene/component.hpp"

namespace engine {
class Image;
class Sprite;
}  // namespace engine

namespace park {

// A two-state button: its picture shows whether the switch behind it is on.
class Toggle : public engine::Component {
 public:
  engine::Ref<engine::Image> image;
  std::shared_ptr<engine::Sprite> on;
  std::shared_ptr<engine::Sprite> off;

  virtual bool IsOn() const = 0;
  virtual void SetIsOn(bool value) = 0;

  // Flips the switch, then shows it (bound to the button).
  void OnClick();
  void Show();

  void Describe(engine::Fields& f) override;
  void OnEnabled() override;
};

}  // namespace park
