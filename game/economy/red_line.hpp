#pragma once
#include <cstdint>

#include "engine/scene/component.hpp"

namespace park {

// One floor marking, tagged "RedLine": it hides itself when it touches a marking of a higher
// number.
class RedLine : public engine::Component {
  JP_COMPONENT(RedLine)
 public:
  static constexpr const char* kTag = "RedLine";

  std::int32_t Number = 0;

  void Describe(engine::Fields& f) override;
  void OnContact(engine::Collider& other) override;
};

}  // namespace park
