/*
 * Tints a tab's button image as the tab opens and closes: the base class acts first, then the
 * image, if one is bound, takes the matching colour.
 */
#include "game/ui/shop_tab.hpp"

#include "engine/ui/image.hpp"
#include "engine/reflect/registry.hpp"

namespace park {

void ShopTab::Show() {
  Tab::Show();
  if (engine::Image* button = tabButton.Get()) button->color = activeColor;
}

void ShopTab::Dismiss() {
  Tab::Dismiss();
  if (engine::Image* button = tabButton.Get()) button->color = disableColor;
}

void ShopTab::Describe(engine::Fields& f) {
  Tab::Describe(f);
  f("tabButton", tabButton);
  f("activeColor", activeColor);
  f("disableColor", disableColor);
}

JP_REGISTER_COMPONENT(ShopTab);

}  // namespace park
