#include "client/pass_timer.hpp"

namespace client {

namespace {
// WebGL 2 has no GPU timer queries (only an extension few browsers give): the page never
// switches the timer on, and these do nothing there.
#ifdef __EMSCRIPTEN__
void BeginTimer(GLuint) {}
void EndTimer() {}
GLuint64 TimerNs(GLuint) { return 0; }
#else
void BeginTimer(GLuint query) { glBeginQuery(GL_TIME_ELAPSED, query); }
void EndTimer() { glEndQuery(GL_TIME_ELAPSED); }
GLuint64 TimerNs(GLuint query) {
  GLuint64 ns = 0;
  glGetQueryObjectui64v(query, GL_QUERY_RESULT, &ns);
  return ns;
}
#endif
}  // namespace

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
  if (running_) EndTimer();
  running_ = false;
}

void PassTimer::Begin(Pass pass) {
  if (!enabled_) return;
  if (!queries_[0]) glGenQueries(64, queries_);
  Stop();
  if (used_ >= 64) return;  // more sections than a frame should ever have: the rest go untimed
  pending_[used_] = pass;
  BeginTimer(queries_[used_++]);
  running_ = true;
}

void PassTimer::EndFrame() {
  if (!enabled_) return;
  Stop();
  for (int i = 0; i < used_; ++i) {
    const GLuint64 ns = TimerNs(queries_[i]);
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
