#pragma once
#include "game/ui/toggle.hpp"

namespace park {

// The switch of the effects ("sfxmode"), despite its name.
class MusicButton : public Toggle {
  JP_COMPONENT(MusicButton)
 public:
  bool IsOn() const override;
  void SetIsOn(bool value) override;
};

}  // namespace park
