#pragma once

namespace park {

class IFrame;

// Told what happens to the frames it watches.
class IFrameListener {
 public:
  virtual ~IFrameListener() = default;
  virtual void OnShown(IFrame* frame) = 0;
  virtual void OnDismissed(IFrame* frame) = 0;
  virtual void OnPaused(IFrame* frame) = 0;
  virtual void OnResumed(IFrame* frame) = 0;
};

}  // namespace park
