#pragma once
#include <array>

#include "client/gl.hpp"

namespace client {

// Where a frame's GPU time goes, measured with timer queries when switched on (--stats).
enum class Pass { Sky = 0, Meshes, Shadows, WorldText, Post, Ui, Count };
const char* PassName(Pass pass);

class PassTimer {
 public:
  ~PassTimer();
#ifdef __EMSCRIPTEN__
  void SetEnabled(bool) {}
#else
  void SetEnabled(bool on) { enabled_ = on; }
#endif
  bool enabled() const { return enabled_; }
  // Starts timing `pass` (ending the one running); passes may repeat within a frame.
  void Begin(Pass pass);
  // Ends the running pass and adds this frame's times to the totals (waits for the GPU).
  void EndFrame();
  // Average milliseconds per frame of each pass since the last Reset.
  double AverageMs(Pass pass) const;
  int frames() const { return frames_; }
  void Reset();

 private:
  void Stop();
  bool enabled_ = false;
  GLuint queries_[64] = {};
  Pass pending_[64] = {};
  int used_ = 0;
  bool running_ = false;
  std::array<double, static_cast<std::size_t>(Pass::Count)> totalMs_{};
  int frames_ = 0;
};

}  // namespace client
