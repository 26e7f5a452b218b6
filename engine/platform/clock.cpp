/*
 * Represents time as signed 64-bit counts of 100 ns ticks, with saturating arithmetic and
 * conversion to and from calendar fields and text. Dates pass through two inverse helpers that
 * turn year, month and day into a day number and back, while both parsers walk their input with
 * one shared cursor and set their output only on success. Ticks and offset are clamped or checked
 * before a DateTime is built from them, so the field getters never meet negative ticks. The clock
 * reads system time unless a pinned reading, guarded by a mutex, is set.
 */
#include "engine/platform/clock.hpp"

#include <time.h>

#include <cmath>
#include <mutex>

namespace engine {
namespace {

constexpr std::int64_t kMinTicks = 0;

// Overflow needs both operands to have the same sign, so the sign of b alone tells which end of
// the range was passed.
std::int64_t SatAdd(std::int64_t a, std::int64_t b) {
  std::int64_t r;
  if (__builtin_add_overflow(a, b, &r)) return b > 0 ? INT64_MAX : INT64_MIN;
  return r;
}

std::int64_t SatMul(std::int64_t a, std::int64_t b) {
  std::int64_t r;
  if (__builtin_mul_overflow(a, b, &r)) return (a < 0) != (b < 0) ? INT64_MIN : INT64_MAX;
  return r;
}

// Rounds to the nearest tick; NaN gives zero and out-of-range values saturate.
TimeSpan FromScaled(double value, double ticksPerUnit) {
  // NaN would slip past both range checks below, and casting it to an integer is undefined.
  if (std::isnan(value)) return TimeSpan(0);
  double ticks = std::round(value * ticksPerUnit);
  // 2^63 is exactly representable; anything at or past it saturates.
  if (ticks >= 9223372036854775808.0) return TimeSpan::MaxValue();
  // -2^63 itself fits the result, hence the strict comparison here. Infinities also end in one of
  // these two branches.
  if (ticks < -9223372036854775808.0) return TimeSpan::MinValue();
  return TimeSpan(static_cast<std::int64_t>(ticks));
}

// Days since 0001-01-01 in the proleptic Gregorian calendar, counted in 400-year eras that start
// on 1 March so that the leap day falls at the end of each counted year.
std::int64_t DaysFromCivil(int year, int month, int day) {
  // January and February count as months 10 and 11 of the previous March-based year. For
  // 0001-01-01, y = 0 and doy = (153 * 10 + 2) / 5 + 0 = 306, so the final - 306 makes that date
  // day 0.
  std::int64_t y = year - (month <= 2 ? 1 : 0);
  // Division truncates toward zero, so a negative year is shifted by 399 to get the floor; yoe
  // then stays within 0..399.
  std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  std::int64_t yoe = y - era * 400;
  std::int64_t doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 306;
}

struct Civil {
  int year, month, day;
};

// Undoes DaysFromCivil: shifts to the March-based count, then splits off era, year, month and day.
// Day 0 gives z = 306, yoe = 0, doy = 306 and mp = 10, which comes out as 1 January of year 1.
Civil CivilFromDays(std::int64_t days) {
  std::int64_t z = days + 306;
  std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  std::int64_t doe = z - era * 146097;
  // Takes out the leap days before dividing by 365. The last term matters only on the final day of
  // an era: 146096 - 100 + 4 - 1 = 145999 still gives year 399, where 146000 would give 400.
  std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  std::int64_t mp = (5 * doy + 2) / 153;
  int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  int year = static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0));
  return {year, month, day};
}

std::int64_t ClampTicks(std::int64_t ticks) {
  return ticks < kMinTicks ? kMinTicks : ticks > DateTime::MaxTicks ? DateTime::MaxTicks : ticks;
}

int ClampOffset(int minutes) {
  return minutes < -DateTime::MaxOffsetMinutes  ? -DateTime::MaxOffsetMinutes
         : minutes > DateTime::MaxOffsetMinutes ? DateTime::MaxOffsetMinutes
                                                : minutes;
}

// Pads with zeros up to width, but writes a longer value whole. Digits come out lowest first, so
// they are buffered and emitted in reverse; zero still yields one digit.
void AppendDigits(std::string& out, std::uint64_t value, int width) {
  char buf[24];
  int n = 0;
  do {
    buf[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value > 0 && n < 24);
  for (int i = n; i < width; ++i) out.push_back('0');
  while (n > 0) out.push_back(buf[--n]);
}

// A small cursor over the text being parsed; every read checks the end first.
struct Reader {
  std::string_view text;
  std::size_t pos = 0;
  bool AtEnd() const { return pos >= text.size(); }
  bool Peek(char c) const { return !AtEnd() && text[pos] == c; }
  bool PeekDigit() const { return !AtEnd() && text[pos] >= '0' && text[pos] <= '9'; }
  bool Take(char c) {
    if (!Peek(c)) return false;
    ++pos;
    return true;
  }
  // Exactly `count` digits.
  bool Fixed(int count, int* value) {
    int v = 0;
    for (int i = 0; i < count; ++i) {
      if (!PeekDigit()) return false;
      v = v * 10 + (text[pos++] - '0');
    }
    *value = v;
    return true;
  }
  // Between `minCount` and `maxCount` digits; reports how many were read.
  bool Digits(int minCount, int maxCount, std::uint64_t* value, int* count) {
    std::uint64_t v = 0;
    int n = 0;
    while (n < maxCount && PeekDigit()) {
      v = v * 10 + static_cast<std::uint64_t>(text[pos++] - '0');
      ++n;
    }
    // A digit left over after maxCount is an error: "123" with a maximum of 2 fails instead of
    // reading as 12.
    if (n < minCount || PeekDigit()) return false;
    *value = v;
    *count = n;
    return true;
  }
};

// Guards the flag and the pinned reading together, so no reader sees the flag set beside an older
// reading.
std::mutex g_clockMutex;
bool g_hasOverride = false;
DateTime g_override;

}  // namespace

// ---- TimeSpan --------------------------------------------------------------------------------

TimeSpan TimeSpan::FromDays(double days) { return FromScaled(days, static_cast<double>(TicksPerDay)); }
TimeSpan TimeSpan::FromHours(double hours) { return FromScaled(hours, static_cast<double>(TicksPerHour)); }
TimeSpan TimeSpan::FromMinutes(double minutes) {
  return FromScaled(minutes, static_cast<double>(TicksPerMinute));
}
TimeSpan TimeSpan::FromSeconds(double seconds) {
  return FromScaled(seconds, static_cast<double>(TicksPerSecond));
}
TimeSpan TimeSpan::FromMilliseconds(double milliseconds) {
  return FromScaled(milliseconds, static_cast<double>(TicksPerMillisecond));
}

// Each product and sum saturates on its own, in this order. If the days alone pass the range,
// later parts of the other sign count back from its end.
TimeSpan TimeSpan::FromParts(int days, int hours, int minutes, int seconds, std::int64_t fractionTicks) {
  std::int64_t t = SatMul(days, TicksPerDay);
  t = SatAdd(t, SatMul(hours, TicksPerHour));
  t = SatAdd(t, SatMul(minutes, TicksPerMinute));
  t = SatAdd(t, SatMul(seconds, TicksPerSecond));
  return TimeSpan(SatAdd(t, fractionTicks));
}

TimeSpan TimeSpan::Duration() const { return ticks_ < 0 ? -*this : *this; }
// INT64_MIN has no positive counterpart, so it becomes INT64_MAX, one tick short; Duration
// inherits this.
TimeSpan TimeSpan::operator-() const { return TimeSpan(ticks_ == INT64_MIN ? INT64_MAX : -ticks_); }
TimeSpan TimeSpan::operator+(TimeSpan other) const { return TimeSpan(SatAdd(ticks_, other.ticks_)); }
// Subtracts directly because negating INT64_MIN loses a tick: -1 - INT64_MIN is exactly INT64_MAX
// this way. On overflow, a negative other means the top end was passed.
TimeSpan TimeSpan::operator-(TimeSpan other) const {
  std::int64_t r;
  if (__builtin_sub_overflow(ticks_, other.ticks_, &r)) r = other.ticks_ < 0 ? INT64_MAX : INT64_MIN;
  return TimeSpan(r);
}

std::string TimeSpan::ToString() const {
  // The magnitude as unsigned so that the most negative span prints instead of overflowing.
  bool negative = ticks_ < 0;
  std::uint64_t mag = negative ? 0 - static_cast<std::uint64_t>(ticks_) : static_cast<std::uint64_t>(ticks_);
  const auto perDay = static_cast<std::uint64_t>(TicksPerDay);
  const auto perHour = static_cast<std::uint64_t>(TicksPerHour);
  const auto perMinute = static_cast<std::uint64_t>(TicksPerMinute);
  const auto perSecond = static_cast<std::uint64_t>(TicksPerSecond);
  std::uint64_t days = mag / perDay;
  std::uint64_t rest = mag % perDay;
  std::string out;
  out.reserve(26);
  if (negative) out.push_back('-');
  if (days > 0) {
    AppendDigits(out, days, 1);
    out.push_back('.');
  }
  AppendDigits(out, rest / perHour, 2);
  out.push_back(':');
  AppendDigits(out, rest % perHour / perMinute, 2);
  out.push_back(':');
  AppendDigits(out, rest % perMinute / perSecond, 2);
  if (std::uint64_t fraction = rest % perSecond; fraction > 0) {
    out.push_back('.');
    AppendDigits(out, fraction, 7);
  }
  return out;
}

// The first number is read before its meaning is known: if the text ends there or a '.' follows it
// is days, otherwise hours. So "5" is five days, "5:30" is five and a half hours, and "1.5:30" is
// a day more than that.
bool TimeSpan::TryParse(std::string_view text, TimeSpan* out) {
  Reader r{text};
  bool negative = r.Take('-');
  std::uint64_t first = 0;
  int n = 0;
  // Eight digits cover the largest day count (10675199); more cannot be valid.
  if (!r.Digits(1, 8, &first, &n)) return false;
  std::uint64_t days = 0, hours = 0, minutes = 0, seconds = 0, fraction = 0;
  if (r.AtEnd()) {
    days = first;
  } else {
    if (r.Take('.')) {
      days = first;
      if (!r.Digits(1, 2, &hours, &n)) return false;
    } else {
      if (n > 2) return false;
      hours = first;
    }
    if (!r.Take(':') || !r.Digits(1, 2, &minutes, &n)) return false;
    if (r.Take(':')) {
      if (!r.Digits(1, 2, &seconds, &n)) return false;
      if (r.Take('.')) {
        if (!r.Digits(1, 7, &fraction, &n)) return false;
        // Scales a short fraction to ticks: ".5" has n = 1, so 5 is multiplied by ten six times,
        // giving 5000000 ticks or half a second.
        for (int i = n; i < 7; ++i) fraction *= 10;
      }
    }
    if (!r.AtEnd()) return false;
    if (hours > 23 || minutes > 59 || seconds > 59) return false;
  }
  const auto perDay = static_cast<std::uint64_t>(TicksPerDay);
  std::uint64_t rest = hours * static_cast<std::uint64_t>(TicksPerHour) +
                       minutes * static_cast<std::uint64_t>(TicksPerMinute) +
                       seconds * static_cast<std::uint64_t>(TicksPerSecond) + fraction;
  // Largest magnitude allowed: 2^63 - 1, or 2^63 for a negative span.
  const std::uint64_t limit = static_cast<std::uint64_t>(INT64_MAX) + (negative ? 1 : 0);
  // Checked before multiplying, since eight digits of days can exceed 64 bits: 99999999 days would
  // be about 8.6e19 ticks. It also keeps limit - mag from going below zero.
  if (days > limit / perDay) return false;
  std::uint64_t mag = days * perDay;
  if (rest > limit - mag) return false;
  mag += rest;
  *out = TimeSpan(negative ? static_cast<std::int64_t>(0 - mag) : static_cast<std::int64_t>(mag));
  return true;
}

// ---- DateTime --------------------------------------------------------------------------------

DateTime DateTime::FromTicks(std::int64_t ticks, int offsetMinutes) {
  return DateTime(ClampTicks(ticks), ClampOffset(offsetMinutes));
}

bool DateTime::IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DateTime::DaysInMonth(int year, int month) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

std::optional<DateTime> DateTime::FromParts(int year, int month, int day, int hour, int minute, int second,
                                            int offsetMinutes, std::int64_t fractionTicks) {
  if (year < 1 || year > 9999 || month < 1 || month > 12) return std::nullopt;
  if (day < 1 || day > DaysInMonth(year, month)) return std::nullopt;
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59) return std::nullopt;
  if (fractionTicks < 0 || fractionTicks >= TimeSpan::TicksPerSecond) return std::nullopt;
  if (offsetMinutes < -MaxOffsetMinutes || offsetMinutes > MaxOffsetMinutes) return std::nullopt;
  // With the parts checked, the largest possible sum is exactly MaxTicks, so no clamp is needed.
  std::int64_t ticks = DaysFromCivil(year, month, day) * TimeSpan::TicksPerDay + hour * TimeSpan::TicksPerHour +
                       minute * TimeSpan::TicksPerMinute + second * TimeSpan::TicksPerSecond + fractionTicks;
  return DateTime(ticks, offsetMinutes);
}

// Each of these getters repeats the whole calendar conversion; code that needs several fields can
// convert once, as ToString does.
int DateTime::Year() const { return CivilFromDays(ticks_ / TimeSpan::TicksPerDay).year; }
int DateTime::Month() const { return CivilFromDays(ticks_ / TimeSpan::TicksPerDay).month; }
int DateTime::Day() const { return CivilFromDays(ticks_ / TimeSpan::TicksPerDay).day; }

int DateTime::DayOfYear() const {
  std::int64_t days = ticks_ / TimeSpan::TicksPerDay;
  return static_cast<int>(days - DaysFromCivil(CivilFromDays(days).year, 1, 1)) + 1;
}

// 0001-01-01 was a Monday.
int DateTime::DayOfWeek() const { return static_cast<int>((ticks_ / TimeSpan::TicksPerDay + 1) % 7); }

DateTime DateTime::Date() const { return DateTime(ticks_ - ticks_ % TimeSpan::TicksPerDay, offsetMinutes_); }

DateTime DateTime::AddTicks(std::int64_t ticks) const {
  // The sum must saturate before the clamp, because a wrapped sum could land inside the valid
  // range and pass for a real date.
  return DateTime(ClampTicks(SatAdd(ticks_, ticks)), offsetMinutes_);
}

DateTime DateTime::ToOffset(int offsetMinutes) const {
  // The clamped offset serves both the shift and the stored value, so they agree: 12:00 at +120 is
  // 10:00 UTC and becomes 05:00 at -300. At the very ends of the calendar the tick clamp can move
  // the instant.
  int offset = ClampOffset(offsetMinutes);
  return DateTime(ClampTicks(UtcTicks() + offset * TimeSpan::TicksPerMinute), offset);
}

TimeSpan DateTime::operator-(const DateTime& other) const {
  // Both instants lie within a few hours of the calendar range, so this cannot overflow.
  return TimeSpan(UtcTicks() - other.UtcTicks());
}

std::string DateTime::ToString() const {
  std::int64_t days = ticks_ / TimeSpan::TicksPerDay;
  Civil c = CivilFromDays(days);
  std::string out;
  out.reserve(33);
  AppendDigits(out, static_cast<std::uint64_t>(c.year), 4);
  out.push_back('-');
  AppendDigits(out, static_cast<std::uint64_t>(c.month), 2);
  out.push_back('-');
  AppendDigits(out, static_cast<std::uint64_t>(c.day), 2);
  out.push_back('T');
  AppendDigits(out, static_cast<std::uint64_t>(Hour()), 2);
  out.push_back(':');
  AppendDigits(out, static_cast<std::uint64_t>(Minute()), 2);
  out.push_back(':');
  AppendDigits(out, static_cast<std::uint64_t>(Second()), 2);
  out.push_back('.');
  AppendDigits(out, static_cast<std::uint64_t>(FractionTicks()), 7);
  int offset = offsetMinutes_;
  out.push_back(offset < 0 ? '-' : '+');
  // The sign is already written and must go before the split: -30 prints as "-00:30", and a
  // negative remainder cast to unsigned would be huge.
  if (offset < 0) offset = -offset;
  AppendDigits(out, static_cast<std::uint64_t>(offset / 60), 2);
  out.push_back(':');
  AppendDigits(out, static_cast<std::uint64_t>(offset % 60), 2);
  return out;
}

bool DateTime::TryParse(std::string_view text, DateTime* out) {
  Reader r{text};
  int year, month, day, hour, minute, second, fraction;
  if (!r.Fixed(4, &year) || !r.Take('-') || !r.Fixed(2, &month) || !r.Take('-') || !r.Fixed(2, &day)) return false;
  if (!r.Take('T') || !r.Fixed(2, &hour) || !r.Take(':') || !r.Fixed(2, &minute) || !r.Take(':') ||
      !r.Fixed(2, &second) || !r.Take('.') || !r.Fixed(7, &fraction))
    return false;
  int offset = 0;
  if (!r.Take('Z')) {
    int sign = r.Take('+') ? 1 : r.Take('-') ? -1 : 0;
    int oh, om;
    // Minutes are checked here because the sum would hide them: "+01:75" would become 135 and pass
    // as +02:15. Hours need no check, since FromParts refuses totals beyond 840 minutes.
    if (sign == 0 || !r.Fixed(2, &oh) || !r.Take(':') || !r.Fixed(2, &om) || om > 59) return false;
    offset = sign * (oh * 60 + om);
  }
  if (!r.AtEnd()) return false;
  auto parsed = FromParts(year, month, day, hour, minute, second, offset, fraction);
  if (!parsed) return false;
  *out = *parsed;
  return true;
}

// ---- Clock -----------------------------------------------------------------------------------

DateTime Clock::Now() {
  {
    std::lock_guard<std::mutex> lock(g_clockMutex);
    if (g_hasOverride) return g_override;
  }
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  tm local{};
  time_t seconds = ts.tv_sec;
  int offsetMinutes = 0;
  // If the zone lookup fails, the offset stays 0 and the reading is UTC.
  if (localtime_r(&seconds, &local)) offsetMinutes = static_cast<int>(local.tm_gmtoff / 60);
  std::int64_t utc = DateTime::UnixEpochTicks + static_cast<std::int64_t>(ts.tv_sec) * TimeSpan::TicksPerSecond +
                     ts.tv_nsec / 100;
  // The same whole-minute offset is added and stored, so UtcTicks() takes it off again and gives
  // back utc.
  return DateTime::FromTicks(utc + offsetMinutes * TimeSpan::TicksPerMinute, offsetMinutes);
}

DateTime Clock::UtcNow() {
  {
    std::lock_guard<std::mutex> lock(g_clockMutex);
    if (g_hasOverride) return g_override.ToUniversalTime();
  }
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  return DateTime::FromTicks(
      DateTime::UnixEpochTicks + static_cast<std::int64_t>(ts.tv_sec) * TimeSpan::TicksPerSecond + ts.tv_nsec / 100, 0);
}

// The reading keeps its own offset and stays pinned for all threads until ClearOverride.
void Clock::SetNowForTests(DateTime now) {
  std::lock_guard<std::mutex> lock(g_clockMutex);
  g_override = now;
  g_hasOverride = true;
}

void Clock::ClearOverride() {
  std::lock_guard<std::mutex> lock(g_clockMutex);
  g_hasOverride = false;
}

bool Clock::HasOverride() {
  std::lock_guard<std::mutex> lock(g_clockMutex);
  return g_hasOverride;
}

}  // namespace engine
