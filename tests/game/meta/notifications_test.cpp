/*
 * Checks the notification that calls a player back and the controller that deals with the store
 * page and the permission. Each test adds a component to an empty scene and runs one frame, which
 * lets it start. The results are then read from the notification service and the platform layer,
 * which record what was scheduled, opened or asked for. Both are shared by the whole process, as
 * is the clock, so the fixture resets them before and after each test.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/engine.hpp"
#include "engine/platform/app_settings.hpp"
#include "engine/platform/notifications.hpp"
#include "engine/platform/platform.hpp"
#include "game/meta/androidnotificationcontroller.hpp"
#include "game/meta/iosnotificationcontroller.hpp"
#include "game/meta/notification_controller.hpp"

namespace {

// Works on UTC ticks, so the offset of the local time does not shift the result. The difference
// becomes a double before the division, which keeps fractions of a second.
double UnixSeconds(const engine::DateTime& t) {
  return static_cast<double>(t.UtcTicks() - engine::DateTime::UnixEpochTicks) / engine::TimeSpan::TicksPerSecond;
}

struct NotificationTest : ::testing::Test {
  engine::App app;
  // Six hours after 21:30 falls on the next day, so the expected time also crosses midnight.
  engine::DateTime now = *engine::DateTime::FromParts(2026, 12, 22, 21, 30, 0, 60);

  NotificationTest() {
    engine::Notifications::Default().Reset();
    engine::Platform::Reset();
    engine::Clock::SetNowForTests(now);
  }
  ~NotificationTest() override {
    engine::Clock::ClearOverride();
    engine::Notifications::Default().Reset();
    engine::Platform::Reset();
  }
};

TEST_F(NotificationTest, EveryStartRegistersTheChannelAndSchedulesOneNotificationSixHoursLater) {
  auto* first = app.scene().CreateObject("Notifications")->AddComponent<park::Androidnotificationcontroller>();
  first->name = "Your park misses you";
  first->body = "Visitors are waiting at the machines.";
  app.RunFrames(1);

  // A reference to the live service, so the entries added by the second start show up through it
  // as well.
  const auto& service = engine::Notifications::Default();
  const engine::NotificationChannel* channel = service.FindChannel("channel_id");
  ASSERT_NE(channel, nullptr);
  EXPECT_EQ(channel->name, "Default Channel");
  EXPECT_EQ(channel->description, "Generic notifications");
  EXPECT_EQ(channel->importance, 4);
  ASSERT_EQ(service.Scheduled().size(), 1u);
  EXPECT_EQ(service.Scheduled()[0].title, "Your park misses you");
  EXPECT_EQ(service.Scheduled()[0].text, "Visitors are waiting at the machines.");
  EXPECT_EQ(service.Scheduled()[0].channelId, "channel_id");
  EXPECT_DOUBLE_EQ(service.Scheduled()[0].fireAtUnixSeconds, UnixSeconds(now) + 6 * 3600);

  // A second start, an hour later and with empty texts, adds its own; the first stays.
  engine::Clock::SetNowForTests(now.AddHours(1));
  // One hour later plus the six-hour delay makes seven hours from the first start. Registering the
  // same channel ID again leaves a single channel.
  app.scene().CreateObject("Again")->AddComponent<park::Androidnotificationcontroller>();
  app.RunFrames(1);
  ASSERT_EQ(service.Scheduled().size(), 2u);
  EXPECT_EQ(service.Scheduled()[1].title, "");
  EXPECT_EQ(service.Scheduled()[1].text, "");
  EXPECT_DOUBLE_EQ(service.Scheduled()[1].fireAtUnixSeconds, UnixSeconds(now) + 7 * 3600);
  EXPECT_EQ(service.Channels().size(), 1u);
}

TEST_F(NotificationTest, TheControllerOpensTheStorePageAndAsksForThePermissionOnlyWhenMissing) {
  auto settings = std::make_shared<engine::AppSettings>();
  settings->applicationId = "com.example.park";
  // The settings are global and the fixture does not reset them, so the test takes them out again
  // itself near its end.
  engine::AppSettings::SetCurrent(settings);
  engine::LogCapture log;
  auto* controller = app.scene().CreateObject("Controller")->AddComponent<park::NotificationController>();
  app.RunFrames(1);
  ASSERT_NE(controller->androidnotificationcontroller, nullptr);
  ASSERT_NE(controller->iosnotificationcontroller, nullptr);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "rate"));
  ASSERT_EQ(engine::Platform::OpenedUrls().size(), 1u);
  EXPECT_EQ(engine::Platform::OpenedUrls()[0], "market://details?id=com.example.park");
  ASSERT_EQ(engine::Platform::PermissionRequests().size(), 1u);
  EXPECT_EQ(engine::Platform::PermissionRequests()[0], "android.permission.POST_NOTIFICATIONS");
  // Its own instance never starts, so it schedules nothing.
  EXPECT_TRUE(engine::Notifications::Default().Scheduled().empty());

  // Empties the recorded requests and pages, so the counts below belong to the second controller
  // alone.
  engine::Platform::Reset();
  engine::Platform::SetPermission("android.permission.POST_NOTIFICATIONS", true);
  app.scene().CreateObject("Granted")->AddComponent<park::NotificationController>();
  app.RunFrames(1);
  engine::AppSettings::SetCurrent(nullptr);
  EXPECT_TRUE(engine::Platform::PermissionRequests().empty());
  // The store page opens once more: a granted permission stops only the request for it.
  EXPECT_EQ(engine::Platform::OpenedUrls().size(), 1u);
}

}  // namespace
