#pragma once
#include <cstdint>
#include <vector>

#include "engine/reflect/asset.hpp"

namespace engine {

// Decoded RGBA8 pixels, rows from the top. Loaded from PNG files under content/.
class Texture : public Asset {
  JP_ASSET(Texture)
 public:
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;  // width * height * 4
  // Bumped whenever pixels change, so the renderer knows to upload again.
  std::uint64_t revision = 0;
};

}  // namespace engine
