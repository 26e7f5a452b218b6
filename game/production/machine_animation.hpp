#pragma once
#include "engine/scene/component.hpp"

namespace park {

// What a machine plays when a game starts. Kinds define TypeName/NewInstance with JP_COMPONENT.
class MachineAnimation : public engine::Component {
 public:
  virtual void Trigger() = 0;
};

}  // namespace park
