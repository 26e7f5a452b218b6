/*
 * Passes a tab's clicks on to its manager, and the manager's show and hide calls on to the content
 * view, whose object is switched on and off with them.
 */
#include "game/ui/tab.hpp"

#include "engine/core/log.hpp"
#include "engine/scene/scene_object.hpp"
#include "game/ui/tab_manager.hpp"
#include "engine/reflect/registry.hpp"

namespace park {

void Tab::SetUp(TabManager* manager) { tabManager = manager; }

void Tab::OnClick() {
  TabManager* manager = tabManager.Get();
  if (!manager) {
    engine::Log::Warning("Tab '" + id + "' has no tab manager: the click opens nothing");
    return;
  }
  manager->OpenTab(id);
}

void Tab::Show() {
  TabMonoView* view = tabView.Get();
  if (!view) return;
  view->sceneObject()->SetActive(true);
  view->Show();
}

void Tab::Dismiss() {
  TabMonoView* view = tabView.Get();
  if (!view) return;
  // Reverses the order of Show, so the view's own calls run while its object is still switched on.
  view->Dismiss();
  view->sceneObject()->SetActive(false);
}

void Tab::OnHide() {
  // Skips the view's Dismiss.
  if (TabMonoView* view = tabView.Get()) view->sceneObject()->SetActive(false);
}

void Tab::Describe(engine::Fields& f) {
  f("id", id);
  f("tabView", tabView);
  f("tabManager", tabManager);
  f.Action("OnClick", &Tab::OnClick);
}

JP_REGISTER_COMPONENT(Tab);

}  // namespace park
