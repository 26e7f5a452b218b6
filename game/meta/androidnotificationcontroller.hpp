#pragma once
#include <string>

#include "engine/scene/component.hpp"

namespace park {

// Brings the player back: registers the notification channel and, at every start of a placed
// component, schedules one notification six hours later.
class Androidnotificationcontroller : public engine::Component {
  JP_COMPONENT(Androidnotificationcontroller)
 public:
  static constexpr const char* kChannelId = "channel_id";
  static constexpr const char* kChannelName = "Default Channel";
  static constexpr const char* kChannelDescription = "Generic notifications";
  static constexpr int kChannelImportance = 4;
  static constexpr const char* kPermission = "android.permission.POST_NOTIFICATIONS";
  static constexpr double kDelayHours = 6.0;

  std::string name;
  std::string body;

  // Asks for the permission to post notifications unless it was granted.
  void RequestAuthorization();

  void Describe(engine::Fields& f) override;
  void OnStart() override;
};

}  // namespace park
