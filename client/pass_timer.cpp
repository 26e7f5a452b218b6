#include "client/pass_timer.hpp"

namespace client {

const char* PassName(Pass pass) {
  switch (pass) {
    case Pass::Sky: return "sky";
    case Pass::Meshes: return "meshes";
    case Pass::Shadows: return "shadows";
    case Pass::WorldText: return "world text";
    case Pass::Post: return "post";
    case Pass::Ui: return "ui";
    default: return "?";
  }
}

PassTimer::~PassTimer() {
  if (queries_[0]) glDeleteQueries(64, queries_);
}

void PassTimer::Stop() {
  if (running_) glEndQuery(GL_TIME_ELAPSED);
  running_ = false;
}

void PassTimer::Begin(Pass pass) {
  if (!enabled_) return;
  if (!queries_[0]) glGenQueries(64, queries_);
  Stop();
  if (used_ >= 64) return;  // more sections than a frame should ever have: the rest go untimed
  pending_[used_] = pass;
  glBeginQuery(GL_TIME_ELAPSED, queries_[used_++]);
  running_ = true;
}

void PassTimer::EndFrame() {
  if (!enabled_) return;
  Stop();
  for (int i = 0; i < used_; ++i) {
    GLuint64 ns = 0;
    glGetQueryObjectui64v(queries_[i], GL_QUERY_RESULT, &ns);
    totalMs_[static_cast<std::size_t>(pending_[i])] += static_cast<double>(ns) / 1e6;
  }
  used_ = 0;
  frames_++;
}

double PassTimer::AverageMs(Pass pass) const {
  return frames_ > 0 ? totalMs_[static_cast<std::size_t>(pass)] / frames_ : 0.0;
}

void PassTimer::Reset() {
  totalMs_.fill(0);
  frames_ = 0;
}

}  // namespace client
