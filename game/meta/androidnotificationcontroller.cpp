/*
 * Schedules a single delayed notification when the component starts; asking for the posting
 * permission is a separate action that OnStart does not call.
 */
#include "game/meta/androidnotificationcontroller.hpp"

#include "engine/platform/clock.hpp"
#include "engine/platform/notifications.hpp"
#include "engine/platform/platform.hpp"
#include "engine/reflect/registry.hpp"

namespace park {

namespace {
// Subtracting as ticks first leaves only the final division to floating point, so fractions
// survive: half of TicksPerSecond past the epoch gives 0.5.
double UnixSeconds(const engine::DateTime& t) {
  return static_cast<double>(t.UtcTicks() - engine::DateTime::UnixEpochTicks) /
         static_cast<double>(engine::TimeSpan::TicksPerSecond);
}
}  // namespace

void Androidnotificationcontroller::OnStart() {
  engine::Notifications& service = engine::Notifications::Default();
  // The channel comes first because Schedule refers to it by kChannelId.
  service.RegisterChannel({kChannelId, kChannelName, kChannelDescription, kChannelImportance});
  const engine::DateTime fireAt = engine::Clock::Now().AddHours(kDelayHours);
  service.Schedule(name, body, UnixSeconds(fireAt), kChannelId);
}

void Androidnotificationcontroller::RequestAuthorization() {
  if (!engine::Platform::HasPermission(kPermission)) engine::Platform::RequestPermission(kPermission);
}

void Androidnotificationcontroller::Describe(engine::Fields& f) {
  f("name", name);
  f("body", body);
  f.Action("RequestAuthorization", &Androidnotificationcontroller::RequestAuthorization);
}

JP_REGISTER_COMPONENT(Androidnotificationcontroller);

}  // namespace park
