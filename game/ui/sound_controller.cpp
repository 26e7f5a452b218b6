/*
 * Plays the scene's music and effects and keeps both players' mutes in step with two stored
 * switches. A switch setter stores the value and dispatches an event, and enabled controllers
 * answer by re-reading the store in ApplySwitches. Station sounds arrive as park signals: most go
 * to SoundManager, which picks the clip and calls back into PlaySfx3D here. The signal links exist
 * only while the bound singleton is enabled.
 */
#include "game/ui/sound_controller.hpp"

#include "engine/audio/audio_player.hpp"
#include "engine/audio/sound_clip.hpp"
#include "engine/core/log.hpp"
#include "engine/reflect/registry.hpp"
#include "engine/scene/scene.hpp"
#include "game/core/event_dispatcher.hpp"
#include "game/core/park_context.hpp"
#include "game/core/pref_store.hpp"
#include "game/ui/sound_manager.hpp"

namespace park {

bool SoundController::SoundEnable() { return PrefStore::GetInt(SOUND_KEY, 1) == 1; }

void SoundController::SetSoundEnable(bool value) {
  PrefStore::SetInt(SOUND_KEY, value ? 1 : 0);
  // The store must be written before the dispatch, because ApplySwitches reads the switch from the
  // store and takes no payload.
  EventDispatcher::Instance().Dispatch(EventKey::SOUND_CHANGE, value);
}

bool SoundController::SfxEnable() { return PrefStore::GetInt(SFX_KEY, 1) == 1; }

void SoundController::SetSfxEnable(bool value) {
  PrefStore::SetInt(SFX_KEY, value ? 1 : 0);
  EventDispatcher::Instance().Dispatch(EventKey::SFX_CHANGE, value);
}

// Re-reads both switches whichever one changed, so one handler can serve both events.
void SoundController::ApplySwitches() {
  if (engine::AudioPlayer* m = music.Get()) m->SetMute(!SoundEnable());
  if (engine::AudioPlayer* s = sfx.Get()) s->SetMute(!SfxEnable());
}

// Events come only on a change, so the stored switches have to be applied once at the start.
void SoundController::OnAwake() { ApplySwitches(); }

// If OnDisabled has already dropped the links, this call returns at once.
void SoundController::OnDestroy() { LinkStationSounds(false); }

void SoundController::OnEnabled() {
  EventDispatcher& hub = EventDispatcher::Instance();
  hub.AddListener(EventKey::SFX_CHANGE, this, &SoundController::ApplySwitches);
  hub.AddListener(EventKey::SOUND_CHANGE, this, &SoundController::ApplySwitches);
  // Only the bound singleton links itself. The handlers look up the shared instances, so a second
  // linked controller would make each signal sound twice.
  if (instance.Get() == this) LinkStationSounds(true);
}

void SoundController::OnDisabled() {
  EventDispatcher& hub = EventDispatcher::Instance();
  hub.RemoveListener(EventKey::SFX_CHANGE, this, &SoundController::ApplySwitches);
  hub.RemoveListener(EventKey::SOUND_CHANGE, this, &SoundController::ApplySwitches);
  LinkStationSounds(false);
}

// The stations, piles, pads and machines ask for their sounds through the park's signals, so a
// park without a sound controller stays silent without errors.
void SoundController::LinkStationSounds(bool on) {
  // A non-empty list means linked, so this returns when the wanted state already holds. Linking
  // twice therefore adds no second set of handlers.
  if (on == !stationSounds_.empty()) return;
  if (!on) {
    // Unlinking relies on each Connection letting go of its signal when it is destroyed.
    stationSounds_.clear();
    return;
  }
  ParkContext* park = ParkContext::Of(*this);
  // Without a park the list stays empty, so the next enabling tries to link again.
  if (!park) return;
  // The handlers capture nothing and look up their target on each signal, so they hold no pointer
  // to a controller or catalogue that may since have been replaced.
  stationSounds_.push_back(park->playGetObject.Connect([](const engine::Vec3& p) {
    if (SoundManager* m = SoundManager::Instance()) m->PlayGetObject(p);
  }));
  stationSounds_.push_back(park->playGetMoneySound.Connect([](const engine::Vec3& p) {
    if (SoundManager* m = SoundManager::Instance()) m->PlayGetMoneySound(p);
  }));
  stationSounds_.push_back(park->playUpgrade.Connect([](const engine::Vec3& p) {
    if (SoundManager* m = SoundManager::Instance()) m->PlayUpgrade(p);
  }));
  stationSounds_.push_back(park->playMachineGet.Connect([](const engine::Vec3& p) {
    if (SoundManager* m = SoundManager::Instance()) m->PlayMachineGet(p);
  }));
  // This signal brings its own clip and volume, so it bypasses the catalogue and plays without a
  // position.
  stationSounds_.push_back(park->playSFXClip.Connect([](const std::shared_ptr<engine::SoundClip>& clip, float volume) {
    if (SoundController* c = SoundController::Instance()) c->PlaySFXClip(clip, volume);
  }));
}

void SoundController::PlaySFXClip(const std::shared_ptr<engine::SoundClip>& audio, float vol) {
  engine::AudioPlayer* player = sfx.Get();
  if (!player) {
    engine::Log::Warning("SoundController: no effects player; the effect is not played");
    return;
  }
  if (!audio) {
    engine::Log::Warning("SoundController.PlaySFXClip: no clip");
    return;
  }
  player->PlayOneShot(audio, vol);
}

void SoundController::PlaySfx3D(const std::shared_ptr<engine::SoundClip>& audio, const engine::Vec3& point, float vol) {
  engine::AudioPlayer* player = sfx.Get();
  if (!player) {
    engine::Log::Warning("SoundController: no effects player; the positioned effect is not played");
    return;
  }
  if (!audio) {
    engine::Log::Warning("SoundController.PlaySfx3D: no clip");
    return;
  }
  // A copy would only inherit the silence: an away run fires thousands of these.
  if (!player->audible()) return;
  engine::Scene* s = player->scene();
  if (!s) return;
  engine::SceneObject* copy = s->Instantiate(*player->sceneObject(), point, engine::QuatIdentity());
  if (!copy) return;
  // The copy keeps the player's settings, its mute included, so the effects switch silences it.
  engine::AudioPlayer* voice = copy->GetComponent<engine::AudioPlayer>();
  // Without a player the copy could never sound, so it is removed at once instead of being left in
  // the scene.
  if (!voice) {
    s->Destroy(copy);
    return;
  }
  voice->clip = audio;
  // These settings override what the copy took from the effects player. Looping is turned off
  // because the copy lives for one pass of the clip only.
  voice->loop = false;
  voice->spatial = true;
  voice->SetVolume(vol);
  voice->Play();
  // The second argument delays the destruction by the clip's length; destroying the copy right
  // away would cut the sound off.
  s->Destroy(copy, audio->length());
}

void SoundController::PlayMusicClip(const std::shared_ptr<engine::SoundClip>& audio, float /*vol*/) {
  engine::AudioPlayer* player = music.Get();
  if (!player) {
    engine::Log::Warning("SoundController: no music player");
    return;
  }
  // The music switch is not consulted here; the mute set by ApplySwitches is what keeps the player
  // quiet.
  player->clip = audio;
  player->Play();
}

void SoundController::SetMusicVolume(float volume) {
  if (engine::AudioPlayer* m = music.Get()) m->SetVolume(volume);
}

void SoundController::SetSfxVolume(float volume) {
  // Positioned effects do not follow this volume, since PlaySfx3D sets its own on each copy.
  if (engine::AudioPlayer* s = sfx.Get()) s->SetVolume(volume);
}

void SoundController::Describe(engine::Fields& f) {
  f("music", music);
  f("sfx", sfx);
}

JP_REGISTER_COMPONENT(SoundController);

}  // namespace park
