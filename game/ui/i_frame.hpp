#pragma once
#include <any>

namespace park {

class IFrameListener;

// A modal window of the UI shell.
class IFrame {
 public:
  virtual ~IFrame() = default;
  virtual void Show(const std::any& data) = 0;
  virtual void Dismiss() = 0;
  virtual void Pause() = 0;
  virtual void Resume() = 0;
  // Null when none is set or the one set is gone.
  virtual IFrameListener* Listener() const = 0;
  virtual void SetListener(IFrameListener* listener) = 0;
};

}  // namespace park
