/*
 * Checks how many seconds of absence are credited from a stored time stamp, the current time and
 * the settings. A table of cases covers missing or unreadable stamps, both limits and clock
 * changes; a second test loads the shipped settings and confirms that out-of-range values are
 * rejected with a message.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/content/resources.hpp"
#include "engine/platform/clock.hpp"
#include "engine/store/preference_store.hpp"
#include "game/meta/away_time.hpp"

using namespace park;
using engine::DateTime;
using engine::TimeSpan;

namespace {

struct AwayCase {
  const char* what;
  std::optional<std::string> stamp;  // none: no stamp stored
  double minutesLater;
  bool enabled;
  double expectSeconds;
};

}  // namespace

TEST(AwayTimeTest, TimeSinceTheLastSaveWithinTheSettings) {
  const DateTime last = *DateTime::FromParts(2026, 12, 24, 23, 30, 0, 60);
  const AwayCase cases[] = {
      {"never saved", std::nullopt, 600, true, 0},
      {"unreadable stamp", std::string("yesterday"), 600, true, 0},
      {"under a minute", last.ToString(), 0.5, true, 0},
      {"a minute", last.ToString(), 1, true, 60},
      {"ten minutes", last.ToString(), 10, true, 600},
      {"past midnight, another offset", DateTime::FromTicks(last.UtcTicks(), 0).ToString(), 45, true, 45 * 60},
      {"clock moved back", last.ToString(), -30, true, 0},
      {"clock moved far forward: the cap", last.ToString(), 60 * 24 * 400, true, 120 * 60},
      {"feature off", last.ToString(), 10, false, 0},
  };
  for (const AwayCase& c : cases) {
    engine::PreferenceStore prefs;
    if (c.stamp) prefs.SetString(AwayTime::kLastRunningKey, *c.stamp);
    // Only enabled varies, so the table relies on the default limits: 0.5 minutes gives 0, exactly
    // 1 gives 60 seconds, and 576000 minutes are cut to 120, or 7200 seconds.
    AwaySettings settings;
    settings.enabled = c.enabled;
    // Multiplying before the cast keeps the half minute; casting minutesLater first would turn 0.5
    // into 0.
    const DateTime now = last.AddTicks(static_cast<std::int64_t>(c.minutesLater * TimeSpan::TicksPerMinute));
    EXPECT_DOUBLE_EQ(AwayTime::SecondsToPlay(prefs, now, settings), c.expectSeconds) << c.what;
  }
}

TEST(AwayTimeTest, ShippedSettingsCapAtTwoHoursAndBadOnesAreRefused) {
  std::string error;
  auto shipped = engine::Resources::Load<AwaySettings>(AwaySettings::kPath, &error);
  // Stops the test here on a failed load, since the next lines dereference shipped.
  ASSERT_TRUE(shipped) << error;
  EXPECT_TRUE(shipped->enabled);
  EXPECT_DOUBLE_EQ(shipped->maxAwayMinutes, 120);

  struct Bad {
    double max, min;
  } bad[] = {{-1, 0}, {10, 20}, {1e9, 1}, {120, -1}};
  for (const Bad& b : bad) {
    AwaySettings s;
    s.maxAwayMinutes = b.max;
    s.minAwayMinutes = b.min;
    // Fresh for each row, so a message left by an earlier row cannot satisfy the check below.
    std::string err;
    EXPECT_FALSE(s.OnLoaded(err)) << b.max << " " << b.min;
    EXPECT_FALSE(err.empty());
  }
}
