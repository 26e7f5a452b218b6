/*
 * Checks date-time, time-span and clock behaviour through the engine's public calls, mostly with
 * tables of cases whose text labels each failure. Dates are built from calendar parts by a shared
 * helper, written out, read back and compared, so the writer and the reader check each other. Both
 * equality and subtraction work on the instant, while the calendar fields and the text follow the
 * stored offset, and many expectations turn on that difference. The clock tests share one
 * process-wide override, which their fixture clears after each test.
 */
#include "engine/platform/clock.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>

using namespace engine;

namespace {

constexpr std::int64_t kTicksPerDay = TimeSpan::TicksPerDay;

// Takes the offset in minutes before the fraction in ticks, the reverse of the field order in
// RoundTripCase. Parts that FromParts refuses record a failure, but the test goes on with a
// default DateTime.
DateTime Make(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int offset = 0, std::int64_t fraction = 0) {
  auto dt = DateTime::FromParts(y, mo, d, h, mi, s, offset, fraction);
  EXPECT_TRUE(dt.has_value()) << y << "-" << mo << "-" << d;
  return dt.value_or(DateTime());
}

// ---- DateTime round-trip text ----------------------------------------------------------------

struct RoundTripCase {
  const char* text;
  int year, month, day, hour, minute, second;
  // Counts ticks of a ten-millionth of a second, so the seven digits ".0000001" are 1 and
  // ".9999999" is 9999999.
  std::int64_t fraction;
  // Signed as a whole: "-05:30" is -(5 * 60 + 30) = -330.
  int offsetMinutes;
};

TEST(DateTimeText, WritesAndReadsRoundTripForm) {
  // Covers both ends of the calendar and the widest offsets, 14 hours either way. The last moment
  // of 9999 at -14:00 must still be accepted although its UTC instant falls in the year 10000, so
  // the calendar limit applies to the wall-clock reading.
  const RoundTripCase cases[] = {
      {"2026-12-22T23:35:45.1234567+00:00", 2026, 12, 22, 23, 35, 45, 1234567, 0},
      {"2026-12-22T23:35:45.1234567+01:00", 2026, 12, 22, 23, 35, 45, 1234567, 60},
      {"2026-03-29T02:30:00.0000000-05:30", 2026, 3, 29, 2, 30, 0, 0, -330},
      {"2024-02-29T00:00:00.0000001+14:00", 2024, 2, 29, 0, 0, 0, 1, 840},
      {"0001-01-01T00:00:00.0000000+00:00", 1, 1, 1, 0, 0, 0, 0, 0},
      {"9999-12-31T23:59:59.9999999-14:00", 9999, 12, 31, 23, 59, 59, 9999999, -840},
      {"1970-01-01T00:00:00.0000000+00:00", 1970, 1, 1, 0, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    DateTime made = Make(c.year, c.month, c.day, c.hour, c.minute, c.second, c.offsetMinutes, c.fraction);
    EXPECT_EQ(made.ToString(), c.text);
    DateTime parsed;
    ASSERT_TRUE(DateTime::TryParse(c.text, &parsed));
    // IsIdentical also compares the offset. Plain == looks at the instant alone and would let a
    // parse that lost the offset pass.
    EXPECT_TRUE(parsed.IsIdentical(made));
    EXPECT_EQ(parsed.Year(), c.year);
    EXPECT_EQ(parsed.Month(), c.month);
    EXPECT_EQ(parsed.Day(), c.day);
    EXPECT_EQ(parsed.Hour(), c.hour);
    EXPECT_EQ(parsed.Minute(), c.minute);
    EXPECT_EQ(parsed.Second(), c.second);
    EXPECT_EQ(parsed.FractionTicks(), c.fraction);
    EXPECT_EQ(parsed.OffsetMinutes(), c.offsetMinutes);
  }
  EXPECT_EQ(Make(1970, 1, 1).Ticks(), DateTime::UnixEpochTicks);
  EXPECT_EQ(Make(9999, 12, 31, 23, 59, 59, 0, 9999999).Ticks(), DateTime::MaxTicks);
}

TEST(DateTimeText, ZuluReadsAsZeroOffset) {
  DateTime parsed;
  ASSERT_TRUE(DateTime::TryParse("2026-12-22T23:35:45.1234567Z", &parsed));
  EXPECT_EQ(parsed.ToString(), "2026-12-22T23:35:45.1234567+00:00");
}

TEST(DateTimeText, RejectsBadText) {
  // Most entries break a single rule of an otherwise valid text. "+026" still fills the four
  // places of the year, so it catches a reader that hands the field to a general integer parser,
  // and +14:01 is one minute past the widest offset.
  const char* bad[] = {
      "",
      "garbage",
      "2026-12-22",
      "2026-12-22T23:35:45+00:00",           // fraction missing
      "2026-12-22T23:35:45.123+00:00",       // short fraction
      "2026-12-22T23:35:45.12345678+00:00",  // long fraction
      "2026-12-22T23:35:45.1234567",         // offset missing
      "2026-12-22 23:35:45.1234567+00:00",
      "2026-13-01T00:00:00.0000000+00:00",
      "2026-00-01T00:00:00.0000000+00:00",
      "2026-02-29T00:00:00.0000000+00:00",  // not a leap year
      "1900-02-29T00:00:00.0000000+00:00",
      "2026-04-31T00:00:00.0000000+00:00",
      "0000-01-01T00:00:00.0000000+00:00",
      "2026-12-22T24:00:00.0000000+00:00",
      "2026-12-22T23:60:00.0000000+00:00",
      "2026-12-22T23:59:60.0000000+00:00",
      "2026-12-22T23:35:45.1234567+14:01",
      "2026-12-22T23:35:45.1234567+01:60",
      "2026-12-22T23:35:45.1234567+0100",
      "2026-12-22T23:35:45.1234567+01:00 ",
      "2026-12-22T23:35:45.1234567+01:00x",
      "+026-12-22T23:35:45.1234567+01:00",
      "2026-1a-22T23:35:45.1234567+01:00",
  };
  // A value no bad text could produce by accident, used to show that a failed parse leaves the
  // caller's variable untouched.
  const DateTime sentinel = Make(2000, 1, 1, 12);
  for (const char* text : bad) {
    SCOPED_TRACE(text);
    DateTime out = sentinel;
    EXPECT_FALSE(DateTime::TryParse(text, &out));
    EXPECT_TRUE(out.IsIdentical(sentinel));
  }
}

// ---- Offsets and instants --------------------------------------------------------------------

TEST(DateTimeOffsets, CompareAndSubtractOnTheInstant) {
  // 00:30 at +01:00 is 23:30 UTC on the day before, the same instant as `london`.
  DateTime berlin = Make(2026, 12, 23, 0, 30, 0, 60);
  DateTime london = Make(2026, 12, 22, 23, 30, 0, 0);
  EXPECT_TRUE(berlin == london);
  EXPECT_FALSE(berlin.IsIdentical(london));
  EXPECT_EQ((berlin - london).Ticks(), 0);
  EXPECT_EQ(berlin.Day(), 23);  // calendar fields read the wall clock
  EXPECT_EQ(london.Day(), 22);

  DateTime later = Make(2026, 12, 23, 0, 45, 0, 0);  // 1h15 after `london`
  EXPECT_LT(berlin, later);
  EXPECT_EQ((later - berlin).TotalMinutes(), 75.0);
  EXPECT_EQ((berlin - later).TotalMinutes(), -75.0);

  // ToOffset keeps the instant and rewrites the wall clock: 23:30 UTC less 300 minutes reads
  // 18:30.
  DateTime moved = london.ToOffset(-300);
  EXPECT_EQ(moved.ToString(), "2026-12-22T18:30:00.0000000-05:00");
  EXPECT_TRUE(moved == london);
  EXPECT_EQ(berlin.ToUniversalTime().ToString(), "2026-12-22T23:30:00.0000000+00:00");
}

TEST(DateTimeOffsets, AcrossChangeOfLocalOffset) {
  // Clocks go back one hour: two readings an hour apart show the same wall-clock time.
  DateTime beforeChange = Make(2026, 10, 25, 2, 30, 0, 120);
  // 02:30 at +02:00 is 00:30 UTC and 02:30 at +01:00 is 01:30 UTC, so the second reading is later
  // by one hour.
  DateTime afterChange = Make(2026, 10, 25, 2, 30, 0, 60);
  EXPECT_EQ((afterChange - beforeChange).TotalHours(), 1.0);
  EXPECT_LT(beforeChange, afterChange);
}

// ---- Day arithmetic --------------------------------------------------------------------------

struct DayCase {
  DateTime start;
  // May be negative or fractional; 0.5 moves noon to the next midnight.
  double days;
  const char* expected;
};

TEST(DateTimeArithmetic, AddDaysAcrossMonthAndYearEnds) {
  // Leap days decide several rows: 2000 has a 29 February and 2100 has none, and 365 days from 29
  // February 2024 end on 28 February 2025. The offset is carried along unchanged.
  const DayCase cases[] = {
      {Make(2026, 1, 31, 10), 1, "2026-02-01T10:00:00.0000000+00:00"},
      {Make(2026, 2, 28, 10), 1, "2026-03-01T10:00:00.0000000+00:00"},
      {Make(2024, 2, 28, 10), 1, "2024-02-29T10:00:00.0000000+00:00"},
      {Make(2024, 2, 29, 10), 365, "2025-02-28T10:00:00.0000000+00:00"},
      {Make(2026, 12, 31, 23, 59, 59, 60), 1, "2027-01-01T23:59:59.0000000+01:00"},
      {Make(2027, 1, 1, 0, 0, 0, 60), -1, "2026-12-31T00:00:00.0000000+01:00"},
      {Make(2000, 3, 1), -1, "2000-02-29T00:00:00.0000000+00:00"},
      {Make(2100, 3, 1), -1, "2100-02-28T00:00:00.0000000+00:00"},
      {Make(2026, 12, 22, 12), 0.5, "2026-12-23T00:00:00.0000000+00:00"},
      {Make(2026, 12, 22), 7 * 52, "2027-12-21T00:00:00.0000000+00:00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    DateTime moved = c.start.AddDays(c.days);
    EXPECT_EQ(moved.ToString(), c.expected);
    // Exact comparison works because each day count in the table is a whole number of ticks and is
    // held exactly by a double.
    EXPECT_EQ((moved - c.start).TotalDays(), c.days);
  }
}

TEST(DateTimeArithmetic, CalendarFieldsAndDate) {
  DateTime t = Make(2024, 12, 31, 23, 59, 58, -300, 5000000);
  EXPECT_EQ(t.DayOfYear(), 366);
  // 31 days of January, 28 of February and 1 make 60.
  EXPECT_EQ(Make(2026, 3, 1).DayOfYear(), 60);
  EXPECT_EQ(Make(2026, 12, 22).DayOfWeek(), 2);  // a Tuesday
  EXPECT_EQ(Make(1, 1, 1).DayOfWeek(), 1);       // a Monday
  EXPECT_EQ(t.Millisecond(), 500);
  EXPECT_EQ(t.Date().ToString(), "2024-12-31T00:00:00.0000000-05:00");
  EXPECT_EQ(t.TimeOfDay().ToString(), "23:59:58.5000000");
  // 58.5 s plus 1.5 s is a full minute, and the carry runs through hour, day and month into the
  // new year.
  EXPECT_EQ(t.AddSeconds(1.5).ToString(), "2025-01-01T00:00:00.0000000-05:00");
  EXPECT_EQ(t.AddTicks(1).FractionTicks(), 5000001);
  EXPECT_EQ(t.AddHours(-24).Day(), 30);
  EXPECT_EQ(t.AddMinutes(2).Minute(), 1);
  // Adding past either end of the calendar stops at that end.
  EXPECT_EQ(t.AddDays(1e7).Ticks(), DateTime::MaxTicks);
  // Ten million days is over 27,000 years, more than the whole calendar. The result is exactly 0
  // despite the -05:00 offset, because Ticks() counts wall-clock time.
  EXPECT_EQ(t.AddDays(-1e7).Ticks(), 0);
  EXPECT_FALSE(DateTime::FromParts(2026, 2, 29).has_value());
  EXPECT_FALSE(DateTime::FromParts(2026, 1, 1, 0, 0, 0, 15 * 60).has_value());
}

// ---- TimeSpan --------------------------------------------------------------------------------

struct SpanCase {
  std::int64_t ticks;
  const char* text;
};

TEST(TimeSpanText, WritesAndReadsConstantForm) {
  // The day group and the fraction are written only when they are not zero. INT64_MIN has a
  // magnitude one tick larger than INT64_MAX, so it cannot be read by building a positive 64-bit
  // value and negating it.
  const SpanCase cases[] = {
      {0, "00:00:00"},
      {1, "00:00:00.0000001"},
      {TimeSpan::TicksPerSecond * 59, "00:00:59"},
      {TimeSpan::FromParts(0, 23, 59, 59, 9999999).Ticks(), "23:59:59.9999999"},
      {kTicksPerDay, "1.00:00:00"},
      {TimeSpan::FromParts(1, 2, 3, 4, 5000000).Ticks(), "1.02:03:04.5000000"},
      {TimeSpan::FromParts(365, 0, 0, 1).Ticks(), "365.00:00:01"},
      {-TimeSpan::TicksPerSecond, "-00:00:01"},
      {-TimeSpan::FromParts(1, 2, 3, 4, 5000000).Ticks(), "-1.02:03:04.5000000"},
      {-TimeSpan::FromParts(0, 5, 0, 0, 1).Ticks(), "-05:00:00.0000001"},
      {INT64_MAX, "10675199.02:48:05.4775807"},
      {INT64_MIN, "-10675199.02:48:05.4775808"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(TimeSpan(c.ticks).ToString(), c.text);
    TimeSpan parsed;
    ASSERT_TRUE(TimeSpan::TryParse(c.text, &parsed));
    EXPECT_EQ(parsed.Ticks(), c.ticks);
  }
}

TEST(TimeSpanText, ReadsShortForms) {
  // These forms are accepted but never written, so they are only read here. A lone number is days
  // and two groups are hours and minutes. Fraction digits count from the left: ".5" is 5000000
  // ticks and ".000012" is 120.
  const SpanCase cases[] = {
      {3 * kTicksPerDay, "3"},
      {-3 * kTicksPerDay, "-3"},
      {TimeSpan::FromParts(0, 1, 2, 0).Ticks(), "01:02"},
      {TimeSpan::FromParts(0, 1, 2, 3).Ticks(), "1:2:3"},
      {TimeSpan::FromParts(2, 1, 2, 0).Ticks(), "2.01:02"},
      {TimeSpan::FromParts(0, 0, 0, 1, 5000000).Ticks(), "00:00:01.5"},
      {TimeSpan::FromParts(0, 0, 0, 1, 120).Ticks(), "00:00:01.000012"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    TimeSpan parsed;
    ASSERT_TRUE(TimeSpan::TryParse(c.text, &parsed));
    EXPECT_EQ(parsed.Ticks(), c.ticks);
  }
}

TEST(TimeSpanText, RejectsBadText) {
  // Includes values just out of range: "10675199.02:48:05.4775808" is one tick past the largest
  // span and is valid only with a minus sign.
  const char* bad[] = {"",         "-",           "abc",         "1:",           "24:00:00",     "00:60:00",
                       "00:00:60", "1.24:00:00",  "00:00:00.",   "00:00:00.12345678", "123:00:00", "1.2.3",
                       " 01:00",   "01:00 ",      "--01:00",     "10675200.00:00:00", "10675199.02:48:05.4775808",
                       "+01:00",   "01:00:00:00", "999999999"};
  for (const char* text : bad) {
    SCOPED_TRACE(text);
    TimeSpan out(42);
    EXPECT_FALSE(TimeSpan::TryParse(text, &out));
    EXPECT_EQ(out.Ticks(), 42);
  }
}

TEST(TimeSpanParts, ComponentsAndTotalsKeepTheSign) {
  // Each component carries the sign of the whole span, so the parts add up to it again; -1 day
  // comes with -2 hours, not with 22.
  TimeSpan s = -TimeSpan::FromParts(1, 2, 3, 4, 5670000);
  EXPECT_EQ(s.Days(), -1);
  EXPECT_EQ(s.Hours(), -2);
  EXPECT_EQ(s.Minutes(), -3);
  EXPECT_EQ(s.Seconds(), -4);
  EXPECT_EQ(s.Milliseconds(), -567);
  EXPECT_NEAR(s.TotalHours(), -(26 + 3 / 60.0 + 4.567 / 3600.0), 1e-12);
  EXPECT_EQ(s.Duration().ToString(), "1.02:03:04.5670000");

  TimeSpan day = TimeSpan::FromHours(36);
  EXPECT_EQ(day.Days(), 1);
  EXPECT_EQ(day.Hours(), 12);
  EXPECT_DOUBLE_EQ(day.TotalDays(), 1.5);
  EXPECT_DOUBLE_EQ(TimeSpan::FromMinutes(90).TotalSeconds(), 5400.0);
  // One tick is 0.0001 ms, so this is 0.4 of a tick and the next line is 0.6.
  EXPECT_EQ(TimeSpan::FromMilliseconds(0.00004).Ticks(), 0);  // rounds to the nearest tick
  EXPECT_EQ(TimeSpan::FromMilliseconds(0.00006).Ticks(), 1);
  // NaN becomes zero, while values and sums beyond the range stop at the nearest limit instead of
  // wrapping round.
  EXPECT_EQ(TimeSpan::FromSeconds(std::nan("")).Ticks(), 0);
  EXPECT_EQ(TimeSpan::FromDays(1e300), TimeSpan::MaxValue());
  EXPECT_EQ(TimeSpan::MaxValue() + TimeSpan(1), TimeSpan::MaxValue());
  EXPECT_EQ(TimeSpan::MinValue() - TimeSpan(1), TimeSpan::MinValue());
}

// ---- Clock -----------------------------------------------------------------------------------

struct ClockTest : ::testing::Test {
  // Runs even when an assertion ends the test early, so a pinned time cannot leak into later tests
  // in the same process.
  void TearDown() override { Clock::ClearOverride(); }
};

TEST_F(ClockTest, OverrideFixesNowAndUtcNow) {
  DateTime pinned = Make(2026, 12, 22, 23, 35, 45, 60, 1234567);
  Clock::SetNowForTests(pinned);
  EXPECT_TRUE(Clock::HasOverride());
  EXPECT_TRUE(Clock::Now().IsIdentical(pinned));
  EXPECT_EQ(Clock::UtcNow().ToString(), "2026-12-22T22:35:45.1234567+00:00");
  // Midnight is taken in the pinned offset; the UTC day would start an hour later.
  EXPECT_EQ(Clock::Today().ToString(), "2026-12-22T00:00:00.0000000+01:00");
  Clock::ClearOverride();
  EXPECT_FALSE(Clock::HasOverride());
  EXPECT_FALSE(Clock::Now() == pinned);
}

TEST_F(ClockTest, NowMatchesTheSystemClock) {
  // std::time may read the coarse clock, which lags the fine one across a second boundary;
  // the clock under test reads the fine one, so the bounds must too.
  auto unixNow = [] {
    // The cast drops the part of a second, as the tick division below does, so the bounds and the
    // value compare in whole seconds.
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  };
  // The order matters: the two bounds must enclose the reading of Now().
  std::int64_t before = unixNow();
  DateTime now = Clock::Now();
  DateTime utc = Clock::UtcNow();
  std::int64_t after = unixNow();
  std::int64_t unixSeconds = (now.UtcTicks() - DateTime::UnixEpochTicks) / TimeSpan::TicksPerSecond;
  EXPECT_GE(unixSeconds, before);
  EXPECT_LE(unixSeconds, after);
  EXPECT_EQ(utc.OffsetMinutes(), 0);
  // The two clocks are read one after the other, so they may differ slightly; the local offset
  // plays no part in the subtraction.
  EXPECT_LE(std::abs((utc - now).TotalSeconds()), 2.0);

  std::tm local{};
  std::time_t t = static_cast<std::time_t>(unixSeconds);
  // Converts the very second that Now() returned, so the expected offset is the one in force at
  // that instant, even near a clock change.
  ASSERT_NE(localtime_r(&t, &local), nullptr);
  // tm_gmtoff is in seconds; below, tm_year counts from 1900 and tm_yday from zero.
  EXPECT_EQ(now.OffsetMinutes(), local.tm_gmtoff / 60);
  EXPECT_EQ(now.Year(), local.tm_year + 1900);
  EXPECT_EQ(now.DayOfYear(), local.tm_yday + 1);
}

}  // namespace
