#pragma once
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// A signed length of time counted in 100 ns ticks. Arithmetic saturates at the ends of the
// range instead of wrapping, and conversions from doubles never throw (NaN reads as zero).
class TimeSpan {
 public:
  static constexpr std::int64_t TicksPerMillisecond = 10'000;
  static constexpr std::int64_t TicksPerSecond = 1000 * TicksPerMillisecond;
  static constexpr std::int64_t TicksPerMinute = 60 * TicksPerSecond;
  static constexpr std::int64_t TicksPerHour = 60 * TicksPerMinute;
  static constexpr std::int64_t TicksPerDay = 24 * TicksPerHour;

  constexpr TimeSpan() = default;
  constexpr explicit TimeSpan(std::int64_t ticks) : ticks_(ticks) {}
  static TimeSpan FromTicks(std::int64_t ticks) { return TimeSpan(ticks); }
  static TimeSpan FromDays(double days);
  static TimeSpan FromHours(double hours);
  static TimeSpan FromMinutes(double minutes);
  static TimeSpan FromSeconds(double seconds);
  static TimeSpan FromMilliseconds(double milliseconds);
  // Whole parts; every part carries the sign of the span.
  static TimeSpan FromParts(int days, int hours, int minutes, int seconds, std::int64_t fractionTicks = 0);
  static constexpr TimeSpan Zero() { return TimeSpan(0); }
  static constexpr TimeSpan MinValue() { return TimeSpan(INT64_MIN); }
  static constexpr TimeSpan MaxValue() { return TimeSpan(INT64_MAX); }

  constexpr std::int64_t Ticks() const { return ticks_; }
  // Components, truncated toward zero: -1.02:03:04 has Days -1, Hours -2, Minutes -3 ...
  int Days() const { return static_cast<int>(ticks_ / TicksPerDay); }
  int Hours() const { return static_cast<int>(ticks_ / TicksPerHour % 24); }
  int Minutes() const { return static_cast<int>(ticks_ / TicksPerMinute % 60); }
  int Seconds() const { return static_cast<int>(ticks_ / TicksPerSecond % 60); }
  int Milliseconds() const { return static_cast<int>(ticks_ / TicksPerMillisecond % 1000); }
  double TotalDays() const { return static_cast<double>(ticks_) / TicksPerDay; }
  double TotalHours() const { return static_cast<double>(ticks_) / TicksPerHour; }
  double TotalMinutes() const { return static_cast<double>(ticks_) / TicksPerMinute; }
  double TotalSeconds() const { return static_cast<double>(ticks_) / TicksPerSecond; }
  double TotalMilliseconds() const { return static_cast<double>(ticks_) / TicksPerMillisecond; }
  TimeSpan Duration() const;  // absolute value (saturating)

  TimeSpan operator-() const;
  TimeSpan operator+(TimeSpan other) const;
  TimeSpan operator-(TimeSpan other) const;
  TimeSpan& operator+=(TimeSpan other) { return *this = *this + other; }
  TimeSpan& operator-=(TimeSpan other) { return *this = *this - other; }
  constexpr auto operator<=>(const TimeSpan&) const = default;

  // "[-][d.]hh:mm:ss[.fffffff]": days only when non-zero, the fraction only when non-zero.
  std::string ToString() const;
  // Reads "[-]d", "[-][d.]hh:mm", "[-][d.]hh:mm:ss" and "[-][d.]hh:mm:ss.f" with one to seven
  // fraction digits (hours < 24, minutes and seconds < 60). False on anything else or on
  // overflow; `out` is left alone then.
  static bool TryParse(std::string_view text, TimeSpan* out);

 private:
  std::int64_t ticks_ = 0;
};

// A local clock reading: 100 ns ticks since 0001-01-01 00:00 on the local wall clock, plus the
// offset of that wall clock from UTC in minutes. Comparisons and subtraction use the absolute
// instant, so readings taken on either side of a change of offset still order and subtract
// correctly; calendar fields (Year ... Second) read the wall clock. Adding clamps to
// 0001-01-01 .. 9999-12-31 rather than failing.
class DateTime {
 public:
  static constexpr std::int64_t MaxTicks = 3'155'378'975'999'999'999;  // 9999-12-31 23:59:59.9999999
  static constexpr int MaxOffsetMinutes = 14 * 60;
  static constexpr std::int64_t UnixEpochTicks = 621'355'968'000'000'000;  // 1970-01-01

  constexpr DateTime() = default;
  // Ticks are clamped to the valid range and the offset to +/-14:00.
  static DateTime FromTicks(std::int64_t ticks, int offsetMinutes = 0);
  // Nothing when a part is out of range (month 13, 30 February, hour 24, offset beyond 14:00).
  static std::optional<DateTime> FromParts(int year, int month, int day, int hour = 0, int minute = 0,
                                           int second = 0, int offsetMinutes = 0,
                                           std::int64_t fractionTicks = 0);
  static bool IsLeapYear(int year);
  static int DaysInMonth(int year, int month);  // 0 for a month outside 1..12

  std::int64_t Ticks() const { return ticks_; }
  int OffsetMinutes() const { return offsetMinutes_; }
  TimeSpan Offset() const { return TimeSpan(offsetMinutes_ * TimeSpan::TicksPerMinute); }
  // The absolute instant as UTC ticks (may lie just outside the calendar range at its ends).
  std::int64_t UtcTicks() const { return ticks_ - offsetMinutes_ * TimeSpan::TicksPerMinute; }

  int Year() const;
  int Month() const;
  int Day() const;
  int Hour() const { return static_cast<int>(ticks_ / TimeSpan::TicksPerHour % 24); }
  int Minute() const { return static_cast<int>(ticks_ / TimeSpan::TicksPerMinute % 60); }
  int Second() const { return static_cast<int>(ticks_ / TimeSpan::TicksPerSecond % 60); }
  int Millisecond() const { return static_cast<int>(ticks_ / TimeSpan::TicksPerMillisecond % 1000); }
  std::int64_t FractionTicks() const { return ticks_ % TimeSpan::TicksPerSecond; }
  int DayOfYear() const;  // 1 .. 366
  int DayOfWeek() const;  // 0 = Sunday .. 6 = Saturday
  DateTime Date() const;  // midnight of the same day, same offset
  TimeSpan TimeOfDay() const { return TimeSpan(ticks_ % TimeSpan::TicksPerDay); }

  DateTime AddTicks(std::int64_t ticks) const;
  DateTime Add(TimeSpan span) const { return AddTicks(span.Ticks()); }
  DateTime AddDays(double days) const { return Add(TimeSpan::FromDays(days)); }
  DateTime AddHours(double hours) const { return Add(TimeSpan::FromHours(hours)); }
  DateTime AddMinutes(double minutes) const { return Add(TimeSpan::FromMinutes(minutes)); }
  DateTime AddSeconds(double seconds) const { return Add(TimeSpan::FromSeconds(seconds)); }
  DateTime AddMilliseconds(double ms) const { return Add(TimeSpan::FromMilliseconds(ms)); }
  // The same instant seen on another wall clock.
  DateTime ToOffset(int offsetMinutes) const;
  DateTime ToUniversalTime() const { return ToOffset(0); }

  DateTime operator+(TimeSpan span) const { return Add(span); }
  DateTime operator-(TimeSpan span) const { return Add(-span); }
  TimeSpan operator-(const DateTime& other) const;  // between the absolute instants
  bool operator==(const DateTime& other) const { return UtcTicks() == other.UtcTicks(); }
  std::strong_ordering operator<=>(const DateTime& other) const { return UtcTicks() <=> other.UtcTicks(); }
  // Same wall-clock ticks and same offset (what a round trip through text must keep).
  bool IsIdentical(const DateTime& other) const {
    return ticks_ == other.ticks_ && offsetMinutes_ == other.offsetMinutes_;
  }

  // Round-trip text "yyyy-MM-ddTHH:mm:ss.fffffff+hh:mm" (always seven fraction digits and a
  // signed offset, "+00:00" for UTC).
  std::string ToString() const;
  // Reads exactly that form; "Z" is also taken for a zero offset. False on anything else
  // (out-of-range parts included); `out` is left alone then.
  static bool TryParse(std::string_view text, DateTime* out);

 private:
  constexpr DateTime(std::int64_t ticks, int offsetMinutes) : ticks_(ticks), offsetMinutes_(offsetMinutes) {}
  std::int64_t ticks_ = 0;
  int offsetMinutes_ = 0;
};

// The device clock. Tests pin it with SetNowForTests; while pinned, Now() returns that exact
// reading and UtcNow() the same instant at offset zero.
class Clock {
 public:
  static DateTime Now();     // local wall clock with the local UTC offset
  static DateTime UtcNow();
  static DateTime Today() { return Now().Date(); }
  static void SetNowForTests(DateTime now);
  static void ClearOverride();
  static bool HasOverride();
};

}  // namespace engine
