#pragma once
#include <string>

#include "engine/core/math.hpp"
#include "engine/scene/component.hpp"
#include "engine/tween/tween.hpp"

namespace engine {
class Label;
}

namespace park {

// The HUD's money counter: the balance as a whole number, refreshed on every money change.
class MoneyView : public engine::Component {
  JP_COMPONENT(MoneyView)
 public:
  engine::Ref<engine::Label> value;
  // How much the counter swells when money arrives, and for how long.
  engine::Vec3 pulse{0.16f, 0.16f, 0};
  float pulseTime = 0.25f;

  void Describe(engine::Fields& f) override;
  void OnEnabled() override;
  void OnDisabled() override;
  void OnStart() override;

  void Refresh();
  // A short swell of the counter; one that is running ends first, so it always settles at rest.
  void Pulse();
  // A balance as the counter shows it: the nearest whole number (halves to the even one),
  // plain digits without grouping.
  static std::string Text(double balance);

 private:
  engine::Tween pulse_;
};

}  // namespace park
