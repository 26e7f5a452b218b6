#pragma once
#include "engine/core/math.hpp"

namespace engine {

struct DragEvent {
  Vec2 position{0, 0};       // screen pixels
  Vec2 pressPosition{0, 0};  // where the finger went down
  Vec2 delta{0, 0};          // since the previous drag call
  int pointerId = 0;
};

// UI components that follow a finger (scroll areas, sliders, joysticks). The UI system finds the
// handler on the pressed object or its parents. A handler on the pressed object itself drags at
// once; one further up (a scroll area around a button) takes over only once the finger has moved
// past the drag threshold, and the pressed element then gets its pointer-up without a click.
class DragHandler {
 public:
  virtual ~DragHandler() = default;
  virtual void OnBeginDrag(const DragEvent&) {}
  virtual void OnDrag(const DragEvent&) {}
  virtual void OnEndDrag(const DragEvent&) {}
};

}  // namespace engine
