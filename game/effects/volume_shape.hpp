/*
 * Tells box volumes from sphere ones by a fixed 32-bit number.
 */
#pragma once
#include <cstdint>

namespace park {

enum class VolumeShape : std::int32_t { BOX = 0, SPHERE = 1 };

}  // namespace park
