/*
 * Keeps track of which scene popups are open and closes them on request. Enabling a popup stamps
 * it and puts it on the enabled list, and disabling takes it off. Newest scans that list for the
 * highest stamp.
 */
#include "game/ui/scene_popup.hpp"

#include "engine/core/log.hpp"
#include "engine/reflect/registry.hpp"
#include "engine/scene/enabled_list.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/ui/button.hpp"
#include "game/ui/stack_ui.hpp"

namespace park {

JP_REGISTER_COMPONENT(ScenePopup);

void ScenePopup::Describe(engine::Fields& f) {
  f("closeButton", closeButton);
  f.Action("Close", &ScenePopup::Close);
}

void ScenePopup::OnEnabled() {
  // Stamped on each enabling, so a popup that is reopened becomes the newest again.
  openedAt_ = StackUI::NextOpenStamp();
  engine::EnabledList<ScenePopup>::Add(this);
}

void ScenePopup::OnDisabled() { engine::EnabledList<ScenePopup>::Remove(this); }

void ScenePopup::Close() {
  // A button that is hidden or disabled counts as missing, and the popup then hides itself.
  if (engine::Button* b = closeButton.Get(); b && b->isActiveAndEnabled()) {
    b->Click();
    return;
  }
  if (!warnedNoButton_) {
    warnedNoButton_ = true;
    engine::Log::Warning("[ScenePopup] " + sceneObject()->Path() + " has no close button it can press; it is hidden");
  }
  sceneObject()->SetActive(false);
}

ScenePopup* ScenePopup::Newest(const engine::Scene& scene) {
  ScenePopup* newest = nullptr;
  for (ScenePopup* p : engine::EnabledList<ScenePopup>::InScene(scene))
    if (!newest || p->openedAt_ > newest->openedAt_) newest = p;
  return newest;
}

}  // namespace park
