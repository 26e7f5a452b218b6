/*
 * Exercises address opening, permissions, application settings and scheduled notifications through
 * their public calls, and reads refusals back from captured log lines. Platform and the current
 * AppSettings are reached through static calls, so their state is shared between tests and has to
 * be put back. The notification tests instead build their own Notifications objects on a clock the
 * test moves by hand. Where saving matters, a second object opened on the same folder plays the
 * part of the next run.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "engine/engine.hpp"
#include "engine/platform/app_settings.hpp"
#include "engine/platform/notifications.hpp"
#include "engine/platform/platform.hpp"
#include "engine/reflect/json.hpp"
#include "support/file_size_limit.hpp"
#include "support/json_asset.hpp"

using namespace engine;

namespace {

// What one test records or switches, such as SetHeadless(false), would otherwise carry over into
// the next. Resetting on both sides also covers tests outside this fixture that run before or
// after it.
struct PlatformTest : ::testing::Test {
  void SetUp() override { Platform::Reset(); }
  void TearDown() override { Platform::Reset(); }
};

// ---- opening addresses -----------------------------------------------------------------------

TEST_F(PlatformTest, CommandLikeAndForeignAddressesAreRefused) {
  const char* refused[] = {
      "http://x; rm -rf ~",
      "http://x;rm${IFS}-rf${IFS}~|sh",  // URI characters, but '|' and '{' are not among them
      "https://example.com/`reboot`",
      "https://example.com/\"$(id)\"",
      "file:///etc/passwd",
      "javascript:alert(1)",
      "ftp://example.com/file",
      "example.com",
      "https://example.com/a b",
      "https://example.com/\nrm -rf ~",
      "https://example.com/\t",
      "https://example.com/%zz",
      "https://",
      "https:///path",
      "http:example.com",
      "market:",
      "-https://example.com",
      "",
  };
  LogCapture log;
  // Opening has to refuse by itself, without relying on the caller to have asked IsAllowedUrl
  // first, so each address goes through both calls.
  for (const char* a : refused) {
    std::string reason;
    EXPECT_FALSE(Platform::IsAllowedUrl(a, &reason)) << a;
    EXPECT_FALSE(reason.empty()) << a;
    EXPECT_FALSE(Platform::OpenUrl(a)) << a;
  }
  // The newline in one refused address is byte 0x0a, so the log must show \x0a directly followed
  // by "rm" instead of breaking the entry in two.
  EXPECT_TRUE(Platform::OpenedUrls().empty());
  // A refused address is logged with its unprintable bytes escaped.
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "https://example.com/\\x0arm"));
}

TEST_F(PlatformTest, AllowedAddressesAreRecordedWhenHeadless) {
  // An assertion rather than an expectation: the test must stop here if opening is not merely
  // recorded.
  ASSERT_TRUE(Platform::IsHeadless());
  const std::vector<std::string> allowed = {
      "market://details?id=com.jackpotpark.game",
      "https://play.google.com/store/apps/details?id=com.jackpotpark.game",
      "HTTP://user@[::1]:8080/a%20b?q=1&r=(2)#top",
  };
  for (const auto& a : allowed) EXPECT_TRUE(Platform::OpenUrl(a)) << a;
  // Comparing whole vectors pins down order and spelling too: "HTTP" must not come back in lower
  // case.
  EXPECT_EQ(Platform::OpenedUrls(), allowed);

  // On a desktop the store's own scheme has no handler: it is logged, never handed to a program.
  Platform::SetHeadless(false);
  LogCapture log;
  // True here means the address was accepted, not that anything opened it.
  EXPECT_TRUE(Platform::OpenUrl("market://details?id=com.jackpotpark.game"));
  EXPECT_TRUE(log.Contains(LogLevel::Info, "no store application"));
}

// ---- permissions -----------------------------------------------------------------------------

TEST_F(PlatformTest, PermissionsAreGrantedOnRequestAndRemembered) {
  const std::string post = "android.permission.POST_NOTIFICATIONS";
  EXPECT_FALSE(Platform::HasPermission(post));
  EXPECT_TRUE(Platform::RequestPermission(post));
  EXPECT_TRUE(Platform::HasPermission(post));
  // Exactly one entry: the HasPermission calls around the request must not count as requests.
  EXPECT_EQ(Platform::PermissionRequests(), std::vector<std::string>{post});
  Platform::SetPermission("android.permission.CAMERA", false);
  EXPECT_FALSE(Platform::HasPermission("android.permission.CAMERA"));
}

// ---- application settings --------------------------------------------------------------------

TEST_F(PlatformTest, ShippedAppSettingsAreValidAndGiveOpenableStoreAddresses) {
  std::ifstream in(std::string(JP_CONTENT_DIR) + "/" + AppSettings::kPath);
  ASSERT_TRUE(in) << "content/settings/app.json is missing";
  AppSettings s;
  std::string err;
  ASSERT_TRUE(testing_support::LoadAssetFromJson(s, Json::parse(in), err)) << err;
  EXPECT_EQ(s.StoreAppAddress(), "market://details?id=" + s.applicationId);
  EXPECT_EQ(s.StoreWebAddress(), "https://" + s.storeWebHost + "/store/apps/details?id=" + s.applicationId);
  EXPECT_TRUE(Platform::IsAllowedUrl(s.StoreAppAddress()));
  EXPECT_TRUE(Platform::IsAllowedUrl(s.StoreWebAddress()));

  auto custom = std::make_shared<AppSettings>();
  custom->applicationId = "org.example.park";
  AppSettings::SetCurrent(custom);
  EXPECT_EQ(Platform::ApplicationId(), "org.example.park");
  // Clears the shared settings so that later tests do not see org.example.park as the current
  // application.
  AppSettings::SetCurrent(nullptr);
}

TEST_F(PlatformTest, AppSettingsRefuseValuesThatWouldBreakAnAddress) {
  // Each value would change the shape of an address built from it. With "&x=1" the id gains a
  // second query parameter, the host "evil.com/x?" turns the store path into a query, and a path
  // without its leading slash runs into the host name.
  struct {
    const char* field;
    const char* value;
  } bad[] = {
      {"applicationId", "com.example.game&x=1"}, {"applicationId", "game"},           {"applicationId", "com..game"},
      {"applicationId", "com.1game"},           {"storeWebHost", "evil.com/x?"},      {"storeWebHost", ""},
      {"storeWebPath", "store/apps"},           {"storeWebPath", "/store?id=x"},
  };
  for (auto b : bad) {
    AppSettings s;
    std::string err;
    EXPECT_FALSE(testing_support::LoadAssetFromJson(s, Json{{b.field, b.value}}, err)) << b.field << "=" << b.value;
    // Only one field is given per load, so the message has to name that field and not another.
    EXPECT_NE(err.find(b.field), std::string::npos) << err;
  }
}

// ---- notifications ---------------------------------------------------------------------------

struct NotificationsTest : ::testing::Test {
  // The process id keeps test processes running side by side out of each other's folder.
  std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("jp_notifications_" + std::to_string(::getpid()));
  double now = 1'000'000.0;
  void SetUp() override { std::filesystem::remove_all(dir); }
  void TearDown() override { std::filesystem::remove_all(dir); }
  void Prepare(Notifications& n) {
    // The lambda reads now at every call, so changing the member moves time for the notifier. It
    // holds the fixture's pointer, so the notifier must not use its clock after the fixture is
    // gone.
    n.SetClock([this] { return now; });
    n.RegisterChannel({"channel_id", "Default Channel", "Generic notifications", 4});
  }
};

TEST_F(NotificationsTest, ScheduledOnesAreListedAndShownOnceWhenDue) {
  Notifications n;
  Prepare(n);
  // The later one is scheduled first on purpose: Scheduled() lists it at index 0, while Poll must
  // show it last.
  int late = n.ScheduleIn("Come back", "Your park misses you", 6 * 3600.0, "channel_id");
  int early = n.Schedule("", "", now + 60, "channel_id");  // empty texts are still a notification
  ASSERT_GT(late, 0);
  ASSERT_GT(early, 0);
  ASSERT_EQ(n.Scheduled().size(), 2u);
  EXPECT_EQ(n.Scheduled()[0].title, "Come back");
  EXPECT_DOUBLE_EQ(n.Scheduled()[0].fireAtUnixSeconds, now + 6 * 3600.0);
  EXPECT_EQ(n.Scheduled()[0].channelId, "channel_id");

  std::vector<int> shown;
  n.onShow = [&](const ScheduledNotification& s) { shown.push_back(s.id); };
  // One second before the earlier one is due at now + 60. The clock then jumps 7 hours, past both
  // that and the 6 hour one.
  EXPECT_EQ(n.Poll(now + 59), 0);
  now += 7 * 3600.0;
  EXPECT_EQ(n.Poll(), 2);
  EXPECT_EQ(shown, (std::vector<int>{early, late}));  // earliest first
  EXPECT_TRUE(n.Scheduled().empty());
  EXPECT_EQ(n.Poll(), 0);

  LogCapture log;
  // An id of 0 means failure, which is why real ids are checked to be above 0. NaN compares false
  // with every time, so it could never be ordered or found due.
  EXPECT_EQ(n.Schedule("x", "y", now, "no_such_channel"), 0);
  EXPECT_EQ(n.Schedule("x", "y", std::nan(""), "channel_id"), 0);
  EXPECT_EQ(log.Count(LogLevel::Error), 2u);
  EXPECT_TRUE(n.Scheduled().empty());
}

TEST_F(NotificationsTest, KeptInTheDataFolderAcrossRuns) {
  int first = 0;
  {
    Notifications n(dir.string());
    Prepare(n);
    first = n.ScheduleIn("A", "a", 100, "channel_id");
    n.ScheduleIn("B", "b", 200, "channel_id");
  }
  // Prepare is left out here, so the channel can only have come from the file.
  Notifications again(dir.string());
  ASSERT_NE(again.FindChannel("channel_id"), nullptr);
  EXPECT_EQ(again.FindChannel("channel_id")->importance, 4);
  ASSERT_EQ(again.Scheduled().size(), 2u);
  EXPECT_EQ(again.Scheduled()[1].text, "b");
  EXPECT_DOUBLE_EQ(again.Scheduled()[1].fireAtUnixSeconds, now + 200);
  // The clock is not part of the saved data, and ScheduleIn counts its delay from it.
  again.SetClock([this] { return now; });
  EXPECT_GT(again.ScheduleIn("C", "c", 300, "channel_id"), first + 1);  // ids are never reused
  again.CancelAll();
  // The object that cancelled is still alive, so the empty list must have been written at once,
  // not on destruction.
  EXPECT_TRUE(Notifications(dir.string()).Scheduled().empty());
}

TEST_F(NotificationsTest, FullDiskLeavesTheFileAsItWas) {
  {
    Notifications n(dir.string());
    Prepare(n);
    n.ScheduleIn("A", "a", 100, "channel_id");
  }
  const auto file = dir / Notifications::kFileName;
  std::ifstream before(file);
  const std::string kept((std::istreambuf_iterator<char>(before)), {});
  ASSERT_FALSE(kept.empty());
  Notifications n(dir.string());
  Prepare(n);
  LogCapture log;
  {
    // The limit lasts for this one save; a text of 4096 bytes cannot fit in 64.
    FileSizeLimit full(64);  // the file no longer fits
    n.ScheduleIn("B", std::string(4096, 'b'), 200, "channel_id");
  }
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Notifications: cannot save"));
  std::ifstream after(file);
  // Byte for byte the same, so a failed save may neither truncate the old file nor leave part of
  // the new one.
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(after)), {}), kept);
}

TEST_F(NotificationsTest, TheLargestIdInTheFileStillLeavesIdsToGive) {
  std::filesystem::create_directories(dir);
  const std::string entry = R"(,"channelId":"channel_id","title":"t","text":"x","fireAtUnixSeconds":2000000})";
  // 2147483647 is the largest 32-bit int, so counting on from nextId would overflow. 4294967297 is
  // 2^32 + 1, which cut to 32 bits would become 1 and clash with the third entry. The stream is a
  // temporary, so the file is closed before it is loaded.
  std::ofstream(dir / Notifications::kFileName)
      << R"({"nextId":2147483647,"channels":[{"id":"channel_id","name":"D","description":"","importance":4}],)"
      << R"("scheduled":[{"id":2147483647)" << entry << R"(,{"id":4294967297)" << entry << R"(,{"id":1)" << entry << "]}";
  LogCapture log;
  Notifications n(dir.string());
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "skipped a malformed notification"));  // the id past 32 bits
  ASSERT_EQ(n.Scheduled().size(), 2u);
  n.SetClock([this] { return now; });
  const int a = n.ScheduleIn("A", "a", 10, "channel_id");
  const int b = n.ScheduleIn("B", "b", 10, "channel_id");
  EXPECT_GT(a, 0);
  EXPECT_GT(b, 0);
  std::set<int> ids;
  for (const auto& s : n.Scheduled()) ids.insert(s.id);
  // Two loaded plus two new; a set drops duplicates, so a clash would give fewer than 4.
  EXPECT_EQ(ids.size(), 4u);  // every scheduled one keeps an id of its own
}

TEST_F(NotificationsTest, DamagedFileIsReportedAndReplaced) {
  std::filesystem::create_directories(dir);
  std::ofstream(dir / Notifications::kFileName) << "{ not json";
  // Capturing starts before construction because the file is read in the constructor.
  LogCapture log;
  Notifications n(dir.string());
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "damaged"));
  EXPECT_TRUE(n.Scheduled().empty());
  Prepare(n);
  n.ScheduleIn("A", "a", 10, "channel_id");
  // Reading back one entry shows that the save replaced the damaged text with a loadable file.
  EXPECT_EQ(Notifications(dir.string()).Scheduled().size(), 1u);
}

}  // namespace
