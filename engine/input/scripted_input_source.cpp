/*
 * Produces input events from scripts and direct calls and hands them out on Poll. Steps with a
 * frame number go into scheduled_, ordered by frame; immediate calls go into now_. Poll delivers
 * the due steps first, then now_, passing each through Track, so down_ reflects delivered events
 * and not queued ones. A Script writes its steps straight into scheduled_ through a plain pointer,
 * so it must not be used once its source is gone.
 */
#include "engine/input/scripted_input_source.hpp"

#include <algorithm>

namespace engine {

using Kind = InputEvent::Kind;

// With startFrame 10, Press lands on 10, a 20-frame DragTo covers 11 to 30, Hold(30) moves the
// cursor to 60 and Release lands on 61. The zero check keeps the unsigned subtraction from
// wrapping, so 0 acts like 1.
ScriptedInputSource::Script ScriptedInputSource::Finger(int fingerId, std::uint64_t startFrame) {
  // The cursor stands one frame before the first step, so Press lands on startFrame.
  return Script(*this, fingerId, startFrame > 0 ? startFrame - 1 : 0);
}

ScriptedInputSource::Script& ScriptedInputSource::Script::Press(Vec2 p) {
  frame_++;
  pos_ = p;
  started_ = true;
  src_->Schedule(frame_, {Kind::Down, finger_, p});
  return *this;
}

ScriptedInputSource::Script& ScriptedInputSource::Script::DragTo(Vec2 p, int frames) {
  frames = std::max(frames, 1);
  Vec2 from = pos_;
  for (int i = 1; i <= frames; ++i) {
    float t = static_cast<float>(i) / static_cast<float>(frames);
    // The last step uses p itself, so rounding in the interpolation cannot leave the finger
    // slightly off target.
    Vec2 at = i == frames ? p : from + (p - from) * t;
    src_->Schedule(++frame_, {Kind::Move, finger_, at});
  }
  pos_ = p;
  return *this;
}

ScriptedInputSource::Script& ScriptedInputSource::Script::Hold(int frames) {
  // Writes no event, only shifts the cursor. A negative count would wrap to a huge value in the
  // cast, hence the check.
  if (frames > 0) frame_ += static_cast<std::uint64_t>(frames);
  return *this;
}

ScriptedInputSource::Script& ScriptedInputSource::Script::Release() {
  src_->Schedule(++frame_, {Kind::Up, finger_, pos_});
  return *this;
}

ScriptedInputSource::Script& ScriptedInputSource::Script::Cancel() {
  src_->Schedule(++frame_, {Kind::Cancel, finger_, pos_});
  return *this;
}

void ScriptedInputSource::Schedule(std::uint64_t frame, const InputEvent& e) { scheduled_.emplace(frame, e); }

void ScriptedInputSource::PressAt(std::uint64_t frame, Vec2 p, int fingerId, bool synthetic) {
  Schedule(frame, {Kind::Down, fingerId, p, synthetic});
}
void ScriptedInputSource::MoveAt(std::uint64_t frame, Vec2 p, int fingerId) { Schedule(frame, {Kind::Move, fingerId, p}); }
void ScriptedInputSource::ReleaseAt(std::uint64_t frame, Vec2 p, int fingerId) { Schedule(frame, {Kind::Up, fingerId, p}); }
void ScriptedInputSource::CancelAt(std::uint64_t frame, int fingerId) { Schedule(frame, {Kind::Cancel, fingerId, {}}); }
void ScriptedInputSource::BackAt(std::uint64_t frame) { Schedule(frame, {Kind::Back, 0, {}}); }

Vec2 ScriptedInputSource::LastPosition(int fingerId) const {
  // Queued positions win because they are newer than delivered ones: Down then Up before a Poll
  // lifts at the Down position, although down_ does not know the finger yet.
  if (auto it = queuedPos_.find(fingerId); it != queuedPos_.end()) return it->second;
  if (auto it = down_.find(fingerId); it != down_.end()) return it->second;
  return Vec2(0);
}

void ScriptedInputSource::Down(Vec2 p, int fingerId, bool synthetic) {
  now_.push_back({Kind::Down, fingerId, p, synthetic});
  queuedPos_[fingerId] = p;
}
void ScriptedInputSource::Move(Vec2 p, int fingerId) {
  now_.push_back({Kind::Move, fingerId, p});
  queuedPos_[fingerId] = p;
}
void ScriptedInputSource::Up(int fingerId) { now_.push_back({Kind::Up, fingerId, LastPosition(fingerId)}); }
void ScriptedInputSource::Cancel(int fingerId) { now_.push_back({Kind::Cancel, fingerId, LastPosition(fingerId)}); }
void ScriptedInputSource::Back() { now_.push_back({Kind::Back, 0, {}}); }
void ScriptedInputSource::Scroll(Vec2 p, Vec2 notches) {
  InputEvent e{Kind::Scroll, 0, p};
  e.delta = notches;
  now_.push_back(e);
}

bool ScriptedInputSource::IsDown(int fingerId) const { return down_.count(fingerId) > 0; }

void ScriptedInputSource::Track(const InputEvent& e) {
  switch (e.kind) {
    case Kind::Down:
    case Kind::Move:
      // A move for a finger that is not down must not make it count as down.
      if (e.kind == Kind::Down || down_.count(e.fingerId)) down_[e.fingerId] = e.position;
      break;
    case Kind::Up:
    case Kind::Cancel:
      down_.erase(e.fingerId);
      break;
    default:
      break;
  }
}

void ScriptedInputSource::Poll(std::uint64_t frame, double, std::vector<InputEvent>& out) {
  lastFrame_ = frame;
  // upper_bound takes in every step up to and including this frame, so polling frame 12 also
  // delivers one still waiting from frame 5.
  auto end = scheduled_.upper_bound(frame);
  for (auto it = scheduled_.begin(); it != end; ++it) {
    Track(it->second);
    out.push_back(it->second);
  }
  scheduled_.erase(scheduled_.begin(), end);
  for (const InputEvent& e : now_) {
    Track(e);
    out.push_back(e);
  }
  now_.clear();
  queuedPos_.clear();
}

}  // namespace engine
