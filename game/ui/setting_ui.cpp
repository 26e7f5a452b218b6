/*
 * Exposes the settings panel's button actions by name, on top of what the base frame describes,
 * and registers three UI components.
 */
#include "game/ui/setting_ui.hpp"

#include "game/ui/lose_ui.hpp"
#include "game/ui/win_ui.hpp"
#include "engine/reflect/registry.hpp"

namespace park {

void SettingUI::Describe(engine::Fields& f) {
  MonoFrame::Describe(f);
  f.Action("OpenFacebook", &SettingUI::OpenFacebook);
  f.Action("OpenTwitter", &SettingUI::OpenTwitter);
  f.Action("MoreGame", &SettingUI::MoreGame);
  f.Action("LeaderBoard", &SettingUI::LeaderBoard);
  f.Action("Language", &SettingUI::Language);
  f.Action("Rate", &SettingUI::Rate);
}

JP_REGISTER_COMPONENT(SettingUI);
// The win and lose headers are included here for these two registrations.
JP_REGISTER_COMPONENT(WinUI);
JP_REGISTER_COMPONENT(LoseUI);

}  // namespace park
