#pragma once
#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

#include "engine/core/rect.hpp"

namespace engine {

// Callbacks run when the screen changes size (cameras, canvases and game code that fits itself
// to the screen). Listeners that die before the process must remove themselves.
class ScreenResizedCallbacks {
 public:
  using Listener = std::function<void(int width, int height)>;
  int Add(Listener fn);
  void Remove(int id);
  std::size_t Count() const { return listeners_.size(); }
  void Invoke(int width, int height) const;

 private:
  std::vector<std::pair<int, Listener>> listeners_;
  int nextId_ = 1;
};

// The display the game draws to, in pixels with the origin at the bottom-left. Headless runs see
// a portrait phone screen (1080 x 1920); the client sets the window size, tests set what they
// need and call Reset afterwards.
class Screen {
 public:
  static constexpr int kDefaultWidth = 1080;
  static constexpr int kDefaultHeight = 1920;
  static constexpr float kDefaultDpi = 160.0f;

  static int width();
  static int height();
  static float aspect() { return static_cast<float>(width()) / static_cast<float>(height()); }
  static float dpi();
  // The part of the screen not covered by notches and rounded corners; the whole screen unless
  // the platform said otherwise.
  static Rect safeArea();

  // Sizes below one pixel are refused with a warning. A change runs the resized callbacks.
  static void SetSize(int width, int height);
  static void SetDpi(float dpi);
  static void SetSafeArea(const Rect& area);
  static void ClearSafeArea();
  static ScreenResizedCallbacks& OnResized();
  // Default size, dpi and safe area; the callbacks stay.
  static void Reset();
};

}  // namespace engine
