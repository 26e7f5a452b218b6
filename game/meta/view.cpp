/*
 * Turns the entries a subclass supplies into live items: Generate clears the old list, copies the
 * template once per entry and keeps a reference to each copy, which Reset later uses to destroy
 * them.
 */
#include "game/meta/view.hpp"

#include "engine/core/log.hpp"
#include "engine/scene/scene.hpp"
#include "game/meta/item.hpp"

namespace park {

void View::DescribeView(engine::Fields& f) {
  f("itemPrefab", itemPrefab);
  f("parent", parent);
  f("items", items);
}

void View::Generate() {
  Reset();
  const std::size_t count = GetData().size();
  if (count == 0) return;
  engine::Scene* s = scene();
  engine::SceneObject* templ = itemPrefab.Get();
  if (!s || !templ) {
    engine::Log::Warning("[View] " + sceneObject()->Path() + " has no item template; the list stays empty");
    return;
  }
  for (std::size_t i = 0; i < count; ++i) {
    // Asked again for each entry: an entry is read from the list as it is now.
    const std::vector<std::any> data = GetData();
    // The count was taken before the loop, so a list that has shrunk since then ends the build
    // early instead of being read past its end.
    if (i >= data.size()) break;
    engine::SceneObject* copy = s->Instantiate(*templ, parent.Get());
    Item* item = copy->GetComponent<Item>();
    if (!item) {
      engine::Log::Warning("[View] The item template of " + sceneObject()->Path() + " carries no Item");
      // This copy is not in items yet, so Reset would never find it; it has to be destroyed here.
      s->Destroy(copy);
      return;
    }
    item->UpdateUI(this, data[i]);
    copy->SetActive(true);
    items.emplace_back(item);
  }
}

void View::Reset() {
  engine::Scene* s = scene();
  // References to items that are already gone read null and are skipped.
  for (const auto& item : items)
    if (Item* it = item.Get())
      if (s) s->Destroy(it->sceneObject());
  items.clear();
}

}  // namespace park
