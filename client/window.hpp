#pragma once
#include <SDL2/SDL.h>

#include <string>

namespace client {

// The SDL window with its OpenGL 3.3 core context. Offscreen windows (no display needed) use
// SDL's offscreen EGL driver.
class Window {
 public:
  ~Window();
  // `fitToDisplay` shrinks the window (keeping its shape) when the display is smaller.
  bool Open(const std::string& title, int width, int height, bool offscreen, bool fitToDisplay, std::string& error);
  void Swap();
  void ToggleFullscreen();
  // Adaptive vsync where the driver has it (a late frame tears instead of waiting a whole
  // refresh), else plain vsync; false when neither is available.
  bool SetVsync(bool on);
  // The display's refresh rate in Hz, 0 when unknown.
  int RefreshRate() const;
  // Size of the drawable in pixels (differs from the window size on high-DPI screens).
  void DrawableSize(int& w, int& h) const;
  SDL_Window* sdl() const { return window_; }
  bool offscreen() const { return offscreen_; }

 private:
  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
  bool offscreen_ = false;
  bool fullscreen_ = false;
};

// True when a display server can be reached (X11 or Wayland).
bool DisplayAvailable();

}  // namespace client
