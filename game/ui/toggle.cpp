/*
 * Redraws the picture on enabling and after a click, rereading IsOn() each time, so it follows
 * what the subclass really stored.
 */
#include "game/ui/toggle.hpp"

#include "engine/render/sprite.hpp"
#include "engine/ui/image.hpp"

namespace park {

void Toggle::OnEnabled() { Show(); }

void Toggle::Show() {
  if (engine::Image* picture = image.Get()) picture->sprite = IsOn() ? on : off;
}

void Toggle::OnClick() {
  SetIsOn(!IsOn());
  Show();
}

void Toggle::Describe(engine::Fields& f) {
  f("image", image);
  f("on", on);
  f("off", off);
  f.Action("OnClick", &Toggle::OnClick);
}

}  // namespace park
