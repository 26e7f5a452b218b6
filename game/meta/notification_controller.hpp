#pragma once
#include <memory>

#include "engine/scene/component.hpp"

namespace park {

class Androidnotificationcontroller;
class Iosnotificationcontroller;

// At start: opens the game's page in the store application (on the desktop that address has no
// handler and is only logged) and asks for the notification permission.
class NotificationController : public engine::Component {
  JP_COMPONENT(NotificationController)
 public:
  // Its own instances, detached from the scene (their start-up never runs).
  std::unique_ptr<Androidnotificationcontroller> androidnotificationcontroller;
  std::unique_ptr<Iosnotificationcontroller> iosnotificationcontroller;

  NotificationController();
  ~NotificationController() override;

  void Rate();

  void Describe(engine::Fields& f) override;

  void OnWake() override;
  void OnStart() override;
};

}  // namespace park
