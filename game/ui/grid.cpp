/*
 * Computes evenly spaced points inside the main camera's view, measured from its bottom left
 * corner.
 */
#include "game/ui/grid.hpp"

#include "engine/core/log.hpp"
#include "engine/render/camera.hpp"
#include "game/core/constants.hpp"

namespace park {

std::vector<engine::Vec3> Grid::GetPointsToScreen(int row, int colume) {
  std::vector<engine::Vec3> points;
  const engine::Camera* camera = engine::Camera::Main();
  if (!camera) {
    engine::Log::Error("[Grid] No main camera: no screen points");
    return points;
  }
  // Fewer than two rows or columns have no inner points, and a negative factor would turn into a
  // huge reserve.
  if (row < 2 || colume < 2) return points;
  const float s = camera->orthographicSize;
  const float a = camera->aspect();
  const engine::Vec3 b = Constants::BottomLeft();
  points.reserve(static_cast<std::size_t>(row - 1) * static_cast<std::size_t>(colume - 1));
  // Starting at 1 leaves out the edges. With size 5, aspect 2, 2 rows and 4 columns, x is 5, 10
  // and 15 from the left and y is 5 from the bottom.
  for (int i = 1; i < row; ++i)
    for (int j = 1; j < colume; ++j)
      points.emplace_back(2 * s * a / static_cast<float>(colume) * static_cast<float>(j) + b.x,
                          2 * s / static_cast<float>(row) * static_cast<float>(i) + b.y, 0.0f);
  return points;
}

}  // namespace park
