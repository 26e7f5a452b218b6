#pragma once
#include <cstdint>

namespace park {

// Whether an employee serves machines or factories; stored as its number.
enum class BotType : std::int32_t { Machine = 0, Factory = 1 };

}  // namespace park
