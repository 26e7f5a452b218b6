#pragma once
#include "game/ui/mono_frame.hpp"

namespace park {

// Asks for a rating; Rate opens the game's page on the store's web site.
class RateMePopup : public MonoFrame {
  JP_COMPONENT(RateMePopup)
 public:
  void Rate();
  void Describe(engine::Fields& f) override;
};

}  // namespace park
