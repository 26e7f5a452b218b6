/*
 * Keeps at most one tab current, closing the old one before opening the next by id.
 */
#include "game/ui/tab_manager.hpp"

#include "game/ui/tab.hpp"
#include "engine/reflect/registry.hpp"

namespace park {

void TabManager::OnEnabled() {
  if (tabs.empty()) return;
  for (auto& tab : tabs)
    if (Tab* t = tab.Get()) t->SetUp(this);
  // All views are hidden before one opens, so this pass cannot hide the tab just opened.
  for (auto& tab : tabs)
    if (Tab* t = tab.Get()) t->OnHide();
  if (Tab* current = currentTab.Get()) {
    OpenTab(current->id);
    return;
  }
  for (auto& tab : tabs)
    if (Tab* first = tab.Get()) {
      OpenTab(first->id);
      return;
    }
}

void TabManager::OpenTab(const std::string& id) {
  if (Tab* current = currentTab.Get()) current->Dismiss();
  // Cleared first, so an unknown id leaves no tab current instead of the dismissed one.
  currentTab.Reset();
  for (auto& tab : tabs) {
    Tab* t = tab.Get();
    if (t && t->id == id) {
      currentTab = t;
      break;
    }
  }
  if (Tab* current = currentTab.Get()) current->Show();
}

void TabManager::Describe(engine::Fields& f) {
  f("tabs", tabs);
  f("currentTab", currentTab);
  f.Action("OpenTab", &TabManager::OpenTab);
}

JP_REGISTER_COMPONENT(TabManager);

}  // namespace park
