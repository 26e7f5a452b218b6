#pragma once
#include <string>

#include "engine/scene/component.hpp"

namespace park {

// Holds the notification texts for the other mobile platform; nothing reads them.
class Iosnotificationcontroller : public engine::Component {
  JP_COMPONENT(Iosnotificationcontroller)
 public:
  std::string name;
  std::string body;

  void Describe(engine::Fields& f) override;
};

}  // namespace park
