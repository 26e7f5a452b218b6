/*
 * Keeps the cell's layout box cached from wake on; Rect() repeats the lookup whenever the cached
 * reference is empty, so it can also serve callers before OnWake.
 */
#include "game/ui/table_view_cell.hpp"

#include "engine/scene/scene_object.hpp"
#include "engine/ui/rect_layout.hpp"
#include "engine/reflect/registry.hpp"

namespace park {

engine::RectLayout* TableViewCell::Rect() {
  if (!rect) rect = GetComponent<engine::RectLayout>();
  return rect.Get();
}

void TableViewCell::Describe(engine::Fields& f) { f("reuseIdentifier", reuseIdentifier); }

void TableViewCell::OnWake() { rect = GetComponent<engine::RectLayout>(); }

JP_REGISTER_COMPONENT(TableViewCell);

}  // namespace park
