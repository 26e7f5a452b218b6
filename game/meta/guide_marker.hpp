#pragma once
#include "engine/scene/component.hpp"

namespace engine {
class SceneObject;
}

namespace park {

// Keeps a tutorial marker on the thing its step asks the player to reach: on `target` while it
// is active in the scene, and on `standIn` (the pad that builds it) until then.
class GuideMarker : public engine::Component {
  JP_COMPONENT(GuideMarker)
 public:
  engine::Ref<engine::SceneObject> target;
  engine::Ref<engine::SceneObject> standIn;

  void Describe(engine::Fields& f) override;
  void OnEnabled() override { Follow(); }
  void OnLateFrame() override { Follow(); }
  // The object the marker stands on now; null when neither is there.
  engine::SceneObject* Marked() const;
  void Follow();
};

}  // namespace park
