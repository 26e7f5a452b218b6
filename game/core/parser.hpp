#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace park {

class Parser {
 public:
  // The decimal digits of `text`, in order, read as one 32-bit signed number: "-1:30" gives 130.
  // 0 when there are none or the number does not fit.
  static std::int32_t StringToInt(std::string_view text);
  // The part before the first "_": "Location_3" gives "Location".
  static std::string ParseString(std::string_view text);
};

}  // namespace park
