/*
 * Creates two notification controllers at wake, then at start opens the store page and has the
 * Android one ask for permission.
 */
#include "game/meta/notification_controller.hpp"

#include "engine/core/log.hpp"
#include "engine/platform/platform.hpp"
#include "game/meta/androidnotificationcontroller.hpp"
#include "game/meta/iosnotificationcontroller.hpp"
#include "engine/reflect/registry.hpp"

namespace park {

NotificationController::NotificationController() = default;
// Defined here because unique_ptr needs the complete controller types to delete them, and the
// header only forward-declares them.
NotificationController::~NotificationController() = default;

void NotificationController::OnWake() {
  androidnotificationcontroller = std::make_unique<Androidnotificationcontroller>();
  iosnotificationcontroller = std::make_unique<Iosnotificationcontroller>();
}

void NotificationController::OnStart() {
  Rate();
  if (androidnotificationcontroller) androidnotificationcontroller->RequestAuthorization();
}

void NotificationController::Rate() {
  engine::Log::Info("rate");
  // The running application's own id completes the address.
  engine::Platform::OpenUrl("market://details?id=" + engine::Platform::ApplicationId());
}

void NotificationController::Describe(engine::Fields& f) { f.Action("Rate", &NotificationController::Rate); }

JP_REGISTER_COMPONENT(NotificationController);

}  // namespace park
