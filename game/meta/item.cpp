/*
 * Numbers an item by its view's current list size, so number it before appending it.
 */
#include "game/meta/item.hpp"

#include "game/meta/view.hpp"

namespace park {

void Item::DescribeItem(engine::Fields& f) {
  f("view", view);
  f("index", index);
}

void Item::UpdateUI(View* owner, const std::any&) {
  view = owner;
  index = owner ? static_cast<std::int32_t>(owner->items.size()) : 0;
}

}  // namespace park
