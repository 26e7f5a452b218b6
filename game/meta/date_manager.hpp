#pragma once

namespace park {

// Reads the device's local date.
class DateManager {
 public:
  // Day of the month, 1 to 31, of the local date (the engine clock, which tests may pin).
  static int GetCurrentDay();
};

}  // namespace park
