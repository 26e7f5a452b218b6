#include "game/stacks/object_max_view.hpp"

#include "engine/app/app.hpp"
#include "engine/reflect/registry.hpp"
#include "engine/ui/world_label.hpp"
#include "game/stacks/character.hpp"

namespace park {

JP_REGISTER_COMPONENT(ObjectMaxView);

void ObjectMaxView::Describe(engine::Fields& f) {
  f("character", character);
  f("text", text);
}

void ObjectMaxView::OnFrame() {
  if (!engine::App::Drawing()) return;  // the label is shown, never read back; a drawn frame sets it
  engine::WorldLabel* label = text.Get();
  if (!label) return;
  const Character* watched = character.Get();
  label->SetText(watched && watched->IsObjectMax() ? kMaxText : "");
}

}  // namespace park
