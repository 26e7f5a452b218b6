/*
 * Opens an SDL window with an OpenGL context and wraps the calls that present and measure it. Open
 * must succeed before Swap, ToggleFullscreen or DrawableSize is used. When it fails partway, it
 * fills in the error and leaves what it has created to the destructor.
 */
#include "client/window.hpp"

#include <algorithm>
#include <cstdlib>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace client {

bool DisplayAvailable() {
#ifdef __EMSCRIPTEN__
  return true;  // the page's canvas
#endif
  const char* x = std::getenv("DISPLAY");
  const char* w = std::getenv("WAYLAND_DISPLAY");
  // A variable that is set but empty counts as no display.
  return (x && *x) || (w && *w);
}

Window::~Window() {
  // The context goes before the window it was created for, and the video subsystem last.
  if (context_) SDL_GL_DeleteContext(context_);
  if (window_) SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool Window::Open(const std::string& title, int width, int height, bool offscreen, bool fitToDisplay, std::string& error) {
  offscreen_ = offscreen;
  if (offscreen) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
  SDL_SetHint(SDL_HINT_VIDEO_HIGHDPI_DISABLED, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error = std::string("cannot start video: ") + SDL_GetError();
    return false;
  }
  SDL_Rect usable;
  if (fitToDisplay && SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) {
    // One factor for both sides keeps the shape, and the 1.0 prevents enlarging. Asking for
    // 1000x1000 where 1000x500 is usable gives min(1, 0.92, 0.46), so about 460x460.
    double k = std::min({1.0, usable.w * 0.92 / width, usable.h * 0.92 / height});
    width = std::max(16, static_cast<int>(width * k));
    height = std::max(16, static_cast<int>(height * k));
  }
#ifdef __EMSCRIPTEN__
  // WebGL 2 is OpenGL ES 3.0; the canvas fills the page, which fits it to the screen.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  width = std::max(16, EM_ASM_INT({ return window.innerWidth; }));
  height = std::max(16, EM_ASM_INT({ return window.innerHeight; }));
#else
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
#endif
  // SDL reads these attributes while creating the window and context, so they have to be set
  // before either.
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (!offscreen) flags |= SDL_WINDOW_SHOWN;
  window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
  if (!window_) {
    error = std::string("cannot open a window: ") + SDL_GetError();
    return false;
  }
  context_ = SDL_GL_CreateContext(window_);
  if (!context_) {
    error = std::string("cannot create an OpenGL 3.3 context: ") + SDL_GetError();
    return false;
  }
  SDL_GL_MakeCurrent(window_, context_);
  return true;
}

void Window::Swap() {
  // An offscreen window has nobody to show a frame to, so the swap is skipped.
  if (!offscreen_) SDL_GL_SwapWindow(window_);
}

void Window::ToggleFullscreen() {
  fullscreen_ = !fullscreen_;
  SDL_SetWindowFullscreen(window_, fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

bool Window::SetVsync(bool on) {
  if (!on) return SDL_GL_SetSwapInterval(0) == 0;
  // -1 asks for adaptive sync, which lets a late frame through at once; drivers without it refuse,
  // and plain vsync is tried instead.
  return SDL_GL_SetSwapInterval(-1) == 0 || SDL_GL_SetSwapInterval(1) == 0;
}

int Window::RefreshRate() const {
  SDL_DisplayMode mode;
  int display = window_ ? SDL_GetWindowDisplayIndex(window_) : 0;
  // 0 stands for an unknown rate, so callers must check before dividing by it.
  if (display < 0 || SDL_GetCurrentDisplayMode(display, &mode) != 0) return 0;
  return mode.refresh_rate;
}

void Window::DrawableSize(int& w, int& h) const {
  SDL_GL_GetDrawableSize(window_, &w, &h);
  if (w <= 0 || h <= 0) SDL_GetWindowSize(window_, &w, &h);
}

}  // namespace client
