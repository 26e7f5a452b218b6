/*
 * Connects the toggle to SoundController's effects setting, which is read on each query and not
 * stored here.
 */
#include "game/ui/music_button.hpp"

#include "game/ui/sound_controller.hpp"
#include "engine/reflect/registry.hpp"

namespace park {

bool MusicButton::IsOn() const { return SoundController::SfxEnable(); }
void MusicButton::SetIsOn(bool value) { SoundController::SetSfxEnable(value); }

JP_REGISTER_COMPONENT(MusicButton);

}  // namespace park
