#pragma once
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>
#include <utility>

#include "engine/core/math.hpp"

namespace park {

class Constants {
 public:
  // Maps a view point of the main camera (x, y in 0..1 from the lower left, z = depth) to the
  // world. The camera sets it; without one the corners read as the origin, with a warning.
  using ViewToWorld = std::function<engine::Vec3(const engine::Vec3& viewPoint)>;
  static void SetMainCameraView(ViewToWorld viewToWorld);

  // Read anew on every call: the camera moves.
  static engine::Vec3 BottomLeft();
  static engine::Vec3 UpRight();

  static constexpr std::int32_t CoinFree = 50;
  static constexpr float TimeShowPopup = 0.3f;

  // Logs "Duplicate value: field {0}, value {1}" for every string constant of the class whose
  // value an earlier one already had. The class holds none, so this never logs.
  static void ValidateProperties();
  // The check itself, over (field name, value) pairs in declaration order.
  static void ReportDuplicates(std::span<const std::pair<std::string_view, std::string_view>> fields);

 private:
  static engine::Vec3 ViewPoint(const engine::Vec3& viewPoint);
};

}  // namespace park
