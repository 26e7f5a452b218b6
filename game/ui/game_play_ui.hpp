#pragma once
#include <string>

#include "engine/scene/component.hpp"

namespace park {

// The play screen's back action: after the player confirms, the quit-time writers run (so
// nothing they keep is lost) and the park reloads.
class GamePlayUI : public engine::Component {
  JP_COMPONENT(GamePlayUI)
 public:
  std::string confirmTitle = "Restart the park?";
  std::string confirmYes = "Restart";
  std::string confirmNo = "Cancel";

  // Asks for confirmation through the frame stack.
  void Back();
  // What a confirmed back does.
  void ConfirmedBack();

  void Describe(engine::Fields& f) override;
};

}  // namespace park
