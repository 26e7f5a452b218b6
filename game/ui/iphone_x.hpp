#pragma once
#include "engine/scene/component.hpp"

namespace engine {
class Image;
}

namespace park {

// Notch covers: the object switches itself off whenever it is switched on.
class iPhoneX : public engine::Component {
  JP_COMPONENT(iPhoneX)
 public:
  engine::Ref<engine::Image> top;
  engine::Ref<engine::Image> bottom;

  void Describe(engine::Fields& f) override;
  void OnEnabled() override;
};

}  // namespace park
