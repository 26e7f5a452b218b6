#pragma once
#include <string>

#include "engine/scene/component.hpp"

namespace engine {
class Label;
}

namespace park {

// The HUD's money counter: the balance as a whole number, refreshed on every money change.
class MoneyView : public engine::Component {
  JP_COMPONENT(MoneyView)
 public:
  engine::Ref<engine::Label> value;

  void Describe(engine::Fields& f) override;
  void OnEnabled() override;
  void OnDisabled() override;
  void OnStart() override;

  void Refresh();
  // A balance as the counter shows it: the nearest whole number (halves to the even one),
  // plain digits without grouping.
  static std::string Text(double balance);
};

}  // namespace park
