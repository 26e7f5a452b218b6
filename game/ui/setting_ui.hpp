#pragma once
#include "game/ui/mono_frame.hpp"

namespace park {

// The settings panel (it carries the sound switches). Its link buttons are reserved: each
// action does nothing.
class SettingUI : public MonoFrame {
  JP_COMPONENT(SettingUI)
 public:
  void OpenFacebook() {}
  void OpenTwitter() {}
  void MoreGame() {}
  void LeaderBoard() {}
  void Language() {}
  void Rate() {}

  void Describe(engine::Fields& f) override;
};

}  // namespace park
