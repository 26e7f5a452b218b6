#pragma once
#include <any>
#include <string>

#include "game/ui/mono_frame.hpp"

namespace engine {
class Label;
}

namespace park {

class RippleButton;

// A notice with a confirm button that closes it.
class NotificationPopup : public MonoFrame {
  JP_COMPONENT(NotificationPopup)
 public:
  engine::Ref<engine::Label> title;
  engine::Ref<engine::Label> status;
  engine::Ref<RippleButton> confirmButton;

  void UpdateUI(const std::string& titleText, const std::string& statusText);
  void Show(const std::any& data) override;
  // Drops every click action added at run time from the confirm button, then dismisses.
  void Dismiss() override;
  void OnCloseButtonClicked() override;

  void Describe(engine::Fields& f) override;
};

}  // namespace park
