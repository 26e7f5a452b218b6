#pragma once
#include <array>

#include "game/core/ingredient_type.hpp"

namespace park {

// The order in which a machine employee offers what it carries (BotMachineMover.InventoryHandle).
inline constexpr std::array<IngredientType, 3> kInventoryOrder{IngredientType::Box, IngredientType::Chip,
                                                               IngredientType::Card};

}  // namespace park
