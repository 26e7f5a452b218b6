#pragma once
#include <cstdint>
#include <map>
#include <vector>

#include "engine/input/input.hpp"

namespace engine {

// Input from a script or from code: the autopilot, tests and replays. Steps are given by frame
// number (the app's frame count: 1 is the first frame); a step for a frame that has already been
// sampled is delivered with the next frame rather than lost. The "this frame" calls (Down, Move,
// Up, Cancel, Back) are delivered with the next frame sampled.
//
//   auto& in = app.input().UseScripted();
//   in.Finger(0, 10).Press({540, 600}).DragTo({740, 600}, 20).Hold(30).Release();
class ScriptedInputSource : public InputSource {
 public:
  // A timeline for one finger: each step starts one frame after the previous one ended.
  class Script {
   public:
    // Down at the cursor frame.
    Script& Press(Vec2 p);
    // One move per frame over `frames` frames (at least one), ending exactly at `p`.
    Script& DragTo(Vec2 p, int frames);
    // Stays where it is for `frames` frames.
    Script& Hold(int frames);
    // Up (or cancel) one frame after the cursor, where the finger is.
    Script& Release();
    Script& Cancel();
    // The frame of the last step written.
    std::uint64_t frame() const { return frame_; }
    Vec2 position() const { return pos_; }

   private:
    friend class ScriptedInputSource;
    Script(ScriptedInputSource& src, int finger, std::uint64_t frame) : src_(&src), finger_(finger), frame_(frame) {}
    ScriptedInputSource* src_;
    int finger_;
    std::uint64_t frame_;
    Vec2 pos_{0, 0};
    bool started_ = false;
  };

  // A timeline for `fingerId` whose first step (usually Press) happens at `startFrame`.
  Script Finger(int fingerId, std::uint64_t startFrame);

  // ---- single steps by frame ----
  // A synthetic finger steers the world but never presses UI (see Touch::synthetic).
  void PressAt(std::uint64_t frame, Vec2 p, int fingerId = 0, bool synthetic = false);
  void MoveAt(std::uint64_t frame, Vec2 p, int fingerId = 0);
  void ReleaseAt(std::uint64_t frame, Vec2 p, int fingerId = 0);
  void CancelAt(std::uint64_t frame, int fingerId = 0);
  void BackAt(std::uint64_t frame);
  void Schedule(std::uint64_t frame, const InputEvent& e);

  // ---- this frame (the next frame sampled) ----
  void Down(Vec2 p, int fingerId = 0, bool synthetic = false);
  void Move(Vec2 p, int fingerId = 0);
  // Lifts where the finger last was.
  void Up(int fingerId = 0);
  void Cancel(int fingerId = 0);
  void Back();
  // The mouse wheel turned by `notches` (y up) with the pointer at `p`.
  void Scroll(Vec2 p, Vec2 notches);

  // Fingers this source holds down (as far as its own events go).
  bool IsDown(int fingerId = 0) const;
  // Nothing scheduled or queued.
  bool Idle() const { return scheduled_.empty() && now_.empty(); }
  // The last frame sampled, 0 before the first.
  std::uint64_t lastFrame() const { return lastFrame_; }

  void Poll(std::uint64_t frame, double time, std::vector<InputEvent>& out) override;

 private:
  void Track(const InputEvent& e);
  Vec2 LastPosition(int fingerId) const;
  std::multimap<std::uint64_t, InputEvent> scheduled_;  // equal frames keep insertion order
  std::vector<InputEvent> now_;
  std::map<int, Vec2> down_;  // finger -> last position, as delivered
  std::map<int, Vec2> queuedPos_;
  std::uint64_t lastFrame_ = 0;
};

}  // namespace engine
