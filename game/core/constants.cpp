/*
 * Locates the screen's corners in the world through an installed mapping or the main camera, and
 * reports repeated values in a list of named strings.
 */
#include "game/core/constants.hpp"

#include <string>

#include "engine/core/log.hpp"
#include "engine/render/camera.hpp"

namespace park {

namespace {
// A function-local static is built on first use, so the mapping can be set even during static
// initialization of other code.
Constants::ViewToWorld& MainCameraView() {
  static Constants::ViewToWorld view;
  return view;
}
}  // namespace

void Constants::SetMainCameraView(ViewToWorld viewToWorld) { MainCameraView() = std::move(viewToWorld); }

engine::Vec3 Constants::ViewPoint(const engine::Vec3& viewPoint) {
  const ViewToWorld& view = MainCameraView();
  // An installed mapping wins over the main camera; setting an empty function brings the camera
  // back into use.
  if (view) return view(viewPoint);
  if (engine::Camera* camera = engine::Camera::Main()) return camera->ViewportToWorldPoint(viewPoint);
  engine::Log::Warning("[Constants] No main camera view: screen corners read as the origin");
  return engine::Vec3(0);
}

engine::Vec3 Constants::BottomLeft() { return ViewPoint(engine::Vec3(0, 0, 0)); }
engine::Vec3 Constants::UpRight() { return ViewPoint(engine::Vec3(1, 1, 0)); }

void Constants::ValidateProperties() { ReportDuplicates({}); }

// Compares each field with the ones before it and stops at the first match, so a field is logged
// at most once. Values A, B, A, A log the third and the fourth field once each.
void Constants::ReportDuplicates(std::span<const std::pair<std::string_view, std::string_view>> fields) {
  for (std::size_t i = 0; i < fields.size(); ++i)
    for (std::size_t j = 0; j < i; ++j)
      if (fields[j].second == fields[i].second) {
        engine::Log::Error(std::string("Duplicate value: field ") + std::string(fields[i].first) + ", value " +
                           std::string(fields[i].second));
        break;
      }
}

}  // namespace park
