/*
 * Shows a title and a status text, and closes on confirmation. Show adds the click action to the
 * confirm button and Dismiss removes it, so the two belong together.
 */
#include "game/ui/notification_popup.hpp"

#include "engine/ui/label.hpp"
#include "game/ui/ripple_button.hpp"
#include "engine/reflect/registry.hpp"

namespace park {

void NotificationPopup::UpdateUI(const std::string& titleText, const std::string& statusText) {
  if (engine::Label* t = title.Get()) t->SetText(titleText);
  if (engine::Label* s = status.Get()) s->SetText(statusText);
}

void NotificationPopup::Show(const std::any& data) {
  if (RippleButton* confirm = confirmButton.Get()) {
    // The action holds a reference instead of this, so a click that comes after the popup is gone
    // does nothing.
    engine::Ref<NotificationPopup> self(this);
    confirm->onClick.Add([self] {
      if (NotificationPopup* popup = self.Get()) popup->Dismiss();
    });
  }
  MonoFrame::Show(data);
}

void NotificationPopup::Dismiss() {
  // Cleared before the base call destroys the popup's object.
  if (RippleButton* confirm = confirmButton.Get()) confirm->onClick.RemoveAll();
  MonoFrame::Dismiss();
}

void NotificationPopup::OnCloseButtonClicked() { Dismiss(); }

void NotificationPopup::Describe(engine::Fields& f) {
  MonoFrame::Describe(f);
  f("title", title);
  f("status", status);
  f("confirmButton", confirmButton);
}

JP_REGISTER_COMPONENT(NotificationPopup);

}  // namespace park
