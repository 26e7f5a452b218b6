#pragma once
#include <cstdint>

namespace park {

// The kind of a stack item; stored as its number.
enum class IngredientType : std::int32_t { Box = 0, Chip = 1, Card = 2 };

}  // namespace park
