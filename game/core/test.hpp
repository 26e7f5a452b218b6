#pragma once
#include "engine/scene/component.hpp"

namespace park {

// Debug action: adds test money to the player's balance.
class Test : public engine::Component {
  JP_COMPONENT(Test)
 public:
  static constexpr double kTestMoney = 100000;

  // Adds kTestMoney through GameData.AddMoney, which announces the balance and saves.
  void OnClick();

  void Describe(engine::Fields& f) override { f.Action("OnClick", &Test::OnClick); }
};

}  // namespace park
