#pragma once

namespace park {

// Flags kept as integers in the preference store: only 1 counts as true.
class ComparePlugin {
 public:
  static bool IntToBool(int value) { return value == 1; }
  static int BoolToInt(bool value) { return value ? 1 : 0; }
};

}  // namespace park
