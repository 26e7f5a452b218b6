/*
 * Opens the popup named by frameType through the scene's StackUI, using the options held in its
 * fields. Describe exposes Open as an action that a button can call.
 */
#include "game/ui/frame_launcher.hpp"

#include "engine/core/log.hpp"
#include "engine/reflect/registry.hpp"
#include "game/ui/notification_popup.hpp"
#include "game/ui/stack_ui.hpp"

namespace park {

void FrameLauncher::Open() {
  StackUI* stack = StackUI::Instance();
  if (!stack) {
    engine::Log::Warning("FrameLauncher: no StackUI in the scene; '" + frameType + "' is not opened");
    return;
  }
  IFrame* frame = stack->ShowNamed(frameType, {}, dismissCurrent, pauseCurrent);
  // The cast gives null for a null frame or another kind of popup, so those are left untouched.
  if (auto* notice = dynamic_cast<NotificationPopup*>(frame)) notice->UpdateUI(title, text);
}

void FrameLauncher::Describe(engine::Fields& f) {
  f("frameType", frameType);
  f("dismissCurrent", dismissCurrent);
  f("pauseCurrent", pauseCurrent);
  f("title", title);
  f("text", text);
  f.Action("Open", &FrameLauncher::Open);
}

JP_REGISTER_COMPONENT(FrameLauncher);

}  // namespace park
