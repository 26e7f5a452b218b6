#pragma once
#include <cstdint>

#include "engine/scene/component.hpp"

namespace park {

// On an area's object: the red-line set that belongs to the area.
class RedLines : public engine::Component {
  JP_COMPONENT(RedLines)
 public:
  std::int32_t id = 0;

  void Describe(engine::Fields& f) override;
  // Shows this area's set.
  void RedLinesEnable();
};

}  // namespace park
