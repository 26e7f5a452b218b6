#pragma once

namespace park {

// Reads the device's local date.
class DateManager {
 public:
  // Day of the month, 1 to 31, of the local date (the engine clock, which tests may pin).
  static int GetCurrentDay();
  // The local calendar date as one number, year * 10000 + month * 100 + day (20261225): later
  // dates give larger numbers, and the stored value reads as a date.
  static int GetCurrentDate();
};

}  // namespace park
