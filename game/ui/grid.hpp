#pragma once
#include <vector>

#include "engine/core/math.hpp"

namespace park {

// Points spread over the screen.
class Grid {
 public:
  // The inner points of a row x colume grid over the main camera's view, row by row from the
  // bottom: (row - 1) x (colume - 1) points. Empty without a main camera.
  static std::vector<engine::Vec3> GetPointsToScreen(int row, int colume);
};

}  // namespace park
