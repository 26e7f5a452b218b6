#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/math.hpp"

namespace engine {

class UiSystem;
class ScriptedInputSource;

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

// One finger on the screen during one frame. Positions are screen pixels, origin bottom-left.
struct Touch {
  int fingerId = 0;
  Vec2 position{0, 0};
  Vec2 deltaPosition{0, 0};  // since the previous frame
  Vec2 pressPosition{0, 0};  // where the finger went down
  TouchPhase phase = TouchPhase::Canceled;
  // The press began on an interactive UI element: the UI owns this touch for its whole life.
  bool claimedByUi = false;
  // Made up by the platform layer (keys steering a virtual finger): it steers, but never
  // presses UI.
  bool synthetic = false;

  bool IsEnding() const { return phase == TouchPhase::Ended || phase == TouchPhase::Canceled; }
};

// What an input source reports, in the order it happened.
struct InputEvent {
  enum class Kind {
    Down,    // a finger (or the mouse button, finger 0) went down at `position`
    Move,    // it moved to `position`
    Up,      // it lifted at `position`
    Cancel,  // the platform took it away (a system gesture, the window lost focus)
    Hover,   // the mouse moved with no button held: only the pointer position follows
    Back,    // the back action (Escape, the system back button)
    Scroll,  // the mouse wheel turned by `delta` notches (y up, x right) with the pointer at `position`
  };
  Kind kind = Kind::Down;
  int fingerId = 0;
  Vec2 position{0, 0};
  bool synthetic = false;  // Down: the touch is a virtual finger (see Touch::synthetic)
  Vec2 delta{0, 0};        // Scroll
};

// Where input comes from: the client maps SDL events onto one; the autopilot and tests script one.
class InputSource {
 public:
  virtual ~InputSource() = default;
  // Appends what happened since the previous call. `frame` is the number of the frame being
  // sampled (1 for an app's first frame); `time` is unscaled seconds.
  virtual void Poll(std::uint64_t frame, double time, std::vector<InputEvent>& out) = 0;
};

// Per-frame input state, sampled at the start of each frame (frame step 1) from the input source.
// A touch that ended or was cancelled still counts on its last frame. A finger never passes more
// than one of Began / Ended / Canceled in one frame: a tap shorter than a frame begins in one
// frame and ends in the next, so nobody misses either edge.
//
// UI has the first claim on a touch: right after sampling, the UI system hit-tests every touch
// that began; one that began on an interactive element is marked claimed and is hidden from the
// world accessors (worldTouchCount, GetWorldTouch, WorldPointerPressed) that steering reads.
class Input {
 public:
  Input();
  ~Input();
  Input(const Input&) = delete;
  Input& operator=(const Input&) = delete;

  void BeginFrame(double time);

  // Replaces the source; null leaves the game without input (headless default).
  InputSource* SetSource(std::unique_ptr<InputSource> source);
  InputSource* source() const { return source_.get(); }
  // Installs a fresh scripted source and returns it (autopilot, tests).
  ScriptedInputSource& UseScripted();

  // ---- touches, oldest first ----
  int touchCount() const { return static_cast<int>(touches_.size()); }
  // Out of range gives an empty cancelled touch and a warning.
  const Touch& GetTouch(int index) const;
  const std::vector<Touch>& touches() const { return touches_; }
  // The same, without the touches the UI claimed.
  int worldTouchCount() const;
  const Touch& GetWorldTouch(int index) const;

  // ---- the primary pointer: the mouse, or the first finger down while none was held ----
  bool PointerPressed() const { return pointerPressed_; }    // went down this frame
  bool PointerHeld() const { return pointerHeld_; }          // down now (false on its release frame)
  bool PointerReleased() const { return pointerReleased_; }  // lifted or cancelled this frame
  Vec2 pointerPosition() const { return pointerPosition_; }  // keeps its last value when up
  bool HasPointerPosition() const { return pointerKnown_; }  // a pointer has been seen at all
  bool HoveredThisFrame() const { return hovered_; }         // the mouse moved with no button held
  bool PointerClaimedByUi() const;
  bool PointerIsSynthetic() const;
  bool WorldPointerPressed() const { return pointerPressed_ && !PointerClaimedByUi(); }
  // The pointer is over an interactive UI element this frame (set by the UI system).
  bool IsPointerOverUi() const { return pointerOverUi_; }

  // The back action happened this frame.
  bool BackPressed() const { return backPressed_; }
  // Wheel notches turned this frame (y up, x right).
  Vec2 ScrollDelta() const { return scrollDelta_; }

  // Frames sampled so far; equals the app's frame count.
  std::uint64_t frameCount() const { return frame_; }
  double time() const { return time_; }

  // ---- for the UI system ----
  void ClaimTouch(int fingerId);
  void SetPointerOverUi(bool over) { pointerOverUi_ = over; }
  UiSystem& ui() { return *ui_; }

 private:
  Touch* FindTouch(int fingerId);
  void UpdatePointer();

  std::unique_ptr<InputSource> source_;
  std::unique_ptr<UiSystem> ui_;
  std::vector<Touch> touches_;
  std::vector<InputEvent> carried_;  // events that wait for the next frame
  std::vector<InputEvent> events_;
  std::uint64_t frame_ = 0;
  double time_ = 0;
  bool hasPointer_ = false;
  int pointerFinger_ = 0;
  bool pointerPressed_ = false;
  bool pointerHeld_ = false;
  bool pointerReleased_ = false;
  Vec2 pointerPosition_{0, 0};
  bool pointerOverUi_ = false;
  bool pointerKnown_ = false;
  bool hovered_ = false;
  bool backPressed_ = false;
  Vec2 scrollDelta_{0, 0};
};

}  // namespace engine
