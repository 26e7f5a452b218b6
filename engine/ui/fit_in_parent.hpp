#pragma once
#include "engine/scene/component.hpp"

namespace engine {

// Shrinks its rectangle (by a uniform scale, never above `maxScale`) until it fits inside its
// parent's rectangle with `margin` canvas units to spare on every side. Popups carry it so that
// their buttons stay reachable on any window. It shrinks about its centre, which should be its
// pivot. Text shrunk too far cannot be read, so the scale stops at `minScale` (0: no floor); a
// rectangle with a point anchor that still does not fit is then cut to the room there is, and a
// scroll area stretched inside it shows the rest. The size it was given is kept and comes back
// when the room does.
class FitInParent : public Component {
  JP_COMPONENT(FitInParent)
 public:
  float margin = 16;
  float maxScale = 1;
  float minScale = 0;

  void Describe(Fields& f) override;
  void OnEnabled() override { Fit(); }
  void OnLateFrame() override { Fit(); }
  void Fit();

 private:
  Vec2 natural_{0, 0};  // the size given by content or code, before any cut
  Vec2 cut_{0, 0};      // the size last set here
  bool hasCut_ = false;
};

}  // namespace engine
