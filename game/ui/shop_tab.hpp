#pragma once
#include "game/ui/tab.hpp"

namespace engine {
class Image;
}

namespace park {

// A tab whose button takes the active colour while it is open.
class ShopTab : public Tab {
  JP_COMPONENT(ShopTab)
 public:
  engine::Ref<engine::Image> tabButton;
  engine::Color activeColor{1, 1, 1, 1};
  engine::Color disableColor{1, 1, 1, 1};

  void Show() override;
  void Dismiss() override;

  void Describe(engine::Fields& f) override;
};

}  // namespace park
