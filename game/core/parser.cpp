/*
 * Pulls a number or a name part out of short text; nothing is kept between calls.
 */
#include "game/core/parser.hpp"

#include <limits>

namespace park {

std::int32_t Parser::StringToInt(std::string_view text) {
  std::int64_t value = 0;
  bool any = false;
  for (char c : text) {
    if (c < '0' || c > '9') continue;
    any = true;
    value = value * 10 + (c - '0');
    // Checked after each digit, so the 64-bit value cannot overflow however long the text is.
    if (value > std::numeric_limits<std::int32_t>::max()) return 0;
  }
  return any ? static_cast<std::int32_t>(value) : 0;
}

std::string Parser::ParseString(std::string_view text) { return std::string(text.substr(0, text.find('_'))); }

}  // namespace park
