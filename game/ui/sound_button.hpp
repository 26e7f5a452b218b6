#pragma once
#include "game/ui/toggle.hpp"

namespace park {

// The switch of the music ("soundmode").
class SoundButton : public Toggle {
  JP_COMPONENT(SoundButton)
 public:
  bool IsOn() const override;
  void SetIsOn(bool value) override;
};

}  // namespace park
