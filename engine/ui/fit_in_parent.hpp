#pragma once
#include "engine/scene/component.hpp"

namespace engine {

// Shrinks its rectangle (by a uniform scale, never above `maxScale`) until it fits inside its
// parent's rectangle with `margin` canvas units to spare on every side. Popups carry it so that
// their buttons stay reachable on any window. It shrinks about its centre, which should be its
// pivot.
class FitInParent : public Component {
  JP_COMPONENT(FitInParent)
 public:
  float margin = 16;
  float maxScale = 1;

  void Describe(Fields& f) override;
  void OnEnabled() override { Fit(); }
  void OnLateFrame() override { Fit(); }
  void Fit();
};

}  // namespace engine
