#pragma once
#include <memory>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/core/signal.hpp"
#include "game/core/singleton.hpp"

namespace engine {
class AudioPlayer;
class SoundClip;
}  // namespace engine

namespace park {

// The scene's music player and effects player, muted by two switches that persist in the
// preference store and are announced on the event hub, so every controller re-applies them.
// The effects player is also the template of positioned effects, so it belongs on an object of
// its own: a positioned effect copies that whole object.
class SoundController : public SingletonBind<SoundController> {
  JP_COMPONENT(SoundController)
 public:
  inline static const char* const SOUND_KEY = "soundmode";
  inline static const char* const SFX_KEY = "sfxmode";

  engine::Ref<engine::AudioPlayer> music;
  engine::Ref<engine::AudioPlayer> sfx;

  // The music switch: on unless "soundmode" holds something other than 1. Setting stores 1 or 0
  // (unflushed) and dispatches SOUND_CHANGE with the new value.
  static bool SoundEnable();
  static void SetSoundEnable(bool value);
  // The effects switch, the same over "sfxmode" and SFX_CHANGE.
  static bool SfxEnable();
  static void SetSfxEnable(bool value);

  // One overlapping play on the effects player.
  void PlaySFXClip(const std::shared_ptr<engine::SoundClip>& audio, float vol);
  // A copy of the effects player's object at `point` plays the clip and is destroyed after it;
  // nothing is made while the effects player or the whole app is muted.
  void PlaySfx3D(const std::shared_ptr<engine::SoundClip>& audio, const engine::Vec3& point, float vol);
  // Makes `audio` the music and starts it; `vol` is not applied (SetMusicVolume is).
  void PlayMusicClip(const std::shared_ptr<engine::SoundClip>& audio, float vol);
  void SetMusicVolume(float volume);
  void SetSfxVolume(float volume);

  // Re-reads both switches into the players' mutes (the handler of both switch events).
  void ApplySwitches();

  void Describe(engine::Fields& f) override;
  void OnEnabled() override;
  void OnDisabled() override;

 protected:
  void OnAwake() override;
  void OnDestroy() override;

 private:
  void LinkStationSounds(bool on);
  std::vector<engine::Connection> stationSounds_;
};

}  // namespace park
