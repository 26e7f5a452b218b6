/*
 * Fills a confirmation popup, then runs the chosen button's action and closes. Yes, No and a plain
 * close all end in OnCloseButtonClicked, which drops both actions, so SetContent has to supply
 * them again before the next use.
 */
#include "game/ui/yes_no_popup.hpp"

#include "engine/core/log.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/ui/label.hpp"
#include "engine/reflect/registry.hpp"

namespace park {

void YesNoPopup::SetContent(const std::string& yesLabel, const std::string& noLabel, const std::string& titleText,
                            std::function<void()> onYes, std::function<void()> onNo) {
  if (engine::SceneObject* yes = buttonYes.Get()) yes->SetActive(!yesLabel.empty());
  if (engine::SceneObject* no = buttonNo.Get()) no->SetActive(!noLabel.empty());
  // Both are replaced even when empty, so no action from earlier content stays behind.
  actionYes = std::move(onYes);
  actionNo = std::move(onNo);
  if (engine::Label* t = title.Get()) t->SetText(titleText);
  if (engine::Label* y = yesText.Get()) y->SetText(yesLabel);
}

void YesNoPopup::Yes() {
  // The action may close or replace this popup; it runs from a copy.
  if (std::function<void()> action = actionYes) action();
  OnCloseButtonClicked();
}

void YesNoPopup::No() {
  // Without an action the button just closes the popup.
  if (std::function<void()> action = actionNo) action();
  OnCloseButtonClicked();
}

void YesNoPopup::OnCloseButtonClicked() {
  Dismiss();
  // Releases whatever the callbacks captured.
  actionYes = nullptr;
  actionNo = nullptr;
}

void YesNoPopup::Describe(engine::Fields& f) {
  MonoFrame::Describe(f);
  f("buttonYes", buttonYes);
  f("buttonNo", buttonNo);
  f("title", title);
  f("yesText", yesText);
  f.Action("Yes", &YesNoPopup::Yes);
  f.Action("No", &YesNoPopup::No);
}

JP_REGISTER_COMPONENT(YesNoPopup);

}  // namespace park
