#pragma once
#include "engine/scene/component.hpp"

namespace engine {
class MeshRenderer;
}

namespace park {

// A texture that scrolls sideways across a surface; the offset starts over at 0 each time it
// reaches 1.
class ScrollMaterial : public engine::Component {
  JP_COMPONENT(ScrollMaterial)
 public:
  // Texture widths per second.
  float speed = 0;
  engine::Ref<engine::MeshRenderer> meshRenderer;
  float offset = 0;

  void Describe(engine::Fields& f) override;
  void OnFrame() override;

 private:
  bool warned_ = false;
};

}  // namespace park
