/*
 * Backs a toggle with the stored music switch; reads and writes both go straight to
 * SoundController.
 */
#include "game/ui/sound_button.hpp"

#include "game/ui/sound_controller.hpp"
#include "engine/reflect/registry.hpp"

namespace park {

bool SoundButton::IsOn() const { return SoundController::SoundEnable(); }
void SoundButton::SetIsOn(bool value) { SoundController::SetSoundEnable(value); }

JP_REGISTER_COMPONENT(SoundButton);

}  // namespace park
