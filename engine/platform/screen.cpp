/*
 * Holds one process-wide screen state and tells listeners when its pixel size changes. SetSize is
 * the path that runs the callbacks; dpi and safe-area changes are stored silently. The state and
 * the callback list are function-local statics, built on first use.
 */
#include "engine/platform/screen.hpp"

#include <cmath>
#include <optional>
#include <string>

#include "engine/core/log.hpp"

namespace engine {

int ScreenResizedCallbacks::Add(Listener fn) {
  int id = nextId_++;
  listeners_.push_back({id, std::move(fn)});
  return id;
}

void ScreenResizedCallbacks::Remove(int id) {
  for (auto it = listeners_.begin(); it != listeners_.end(); ++it)
    if (it->first == id) {
      listeners_.erase(it);
      return;
    }
}

void ScreenResizedCallbacks::Invoke(int width, int height) const {
  // A listener may remove itself or others while we call: walk a copy.
  auto copy = listeners_;
  // A listener removed during this walk still gets this call, and one added waits for the next
  // resize.
  for (auto& [id, fn] : copy) {
    if (fn) fn(width, height);
    else Log::Warning("Screen: an empty resized callback was skipped");
  }
}

namespace {
struct ScreenState {
  int width = Screen::kDefaultWidth;
  int height = Screen::kDefaultHeight;
  float dpi = Screen::kDefaultDpi;
  std::optional<Rect> safeArea;
};
ScreenState& ScreenStateOf() {
  static ScreenState s;
  return s;
}
}  // namespace

int Screen::width() { return ScreenStateOf().width; }
int Screen::height() { return ScreenStateOf().height; }
float Screen::dpi() { return ScreenStateOf().dpi; }

Rect Screen::safeArea() {
  const ScreenState& s = ScreenStateOf();
  Rect full(0, 0, static_cast<float>(s.width), static_cast<float>(s.height));
  // Clipped on reading, not on storing, so the area given by the caller survives later size
  // changes.
  return s.safeArea ? s.safeArea->Intersection(full) : full;
}

void Screen::SetSize(int width, int height) {
  if (width < 1 || height < 1) {
    Log::Warning("Screen: refused the size " + std::to_string(width) + " x " + std::to_string(height));
    return;
  }
  ScreenState& s = ScreenStateOf();
  if (s.width == width && s.height == height) return;
  s.width = width;
  s.height = height;
  // The state is already updated, so listeners read the new size, and one that sets the same size
  // again returns early above.
  OnResized().Invoke(width, height);
}

void Screen::SetDpi(float dpi) {
  // NaN fails the comparison, so the negated test refuses it; infinity needs the second test.
  if (!(dpi > 0) || !std::isfinite(dpi)) {
    Log::Warning("Screen: refused a dpi that is not a positive number");
    return;
  }
  ScreenStateOf().dpi = dpi;
}

void Screen::SetSafeArea(const Rect& area) { ScreenStateOf().safeArea = area; }
void Screen::ClearSafeArea() { ScreenStateOf().safeArea.reset(); }

ScreenResizedCallbacks& Screen::OnResized() {
  static ScreenResizedCallbacks callbacks;
  return callbacks;
}

void Screen::Reset() {
  ScreenState& s = ScreenStateOf();
  s.dpi = kDefaultDpi;
  s.safeArea.reset();
  // Goes last so that listeners run by a size change already see the default dpi and safe area.
  SetSize(kDefaultWidth, kDefaultHeight);
}

}  // namespace engine
