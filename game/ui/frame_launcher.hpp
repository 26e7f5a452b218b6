#pragma once
#include <string>

#include "engine/scene/component.hpp"

namespace park {

// Lets a button anywhere (popup templates included, which cannot name scene objects) open a
// popup through the scene's frame stack. A notice popup shows `title` and `text`.
class FrameLauncher : public engine::Component {
  JP_COMPONENT(FrameLauncher)
 public:
  std::string frameType;
  bool dismissCurrent = false;
  bool pauseCurrent = true;
  std::string title;
  std::string text;

  void Open();

  void Describe(engine::Fields& f) override;
};

}  // namespace park
