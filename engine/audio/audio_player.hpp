#pragma once
#include <memory>
#include <vector>

#include "engine/audio/audio.hpp"
#include "engine/scene/component.hpp"

namespace engine {

// Plays clips from its object: one main voice (Play/Stop, isPlaying, time) plus any number of
// overlapping one-shots. Spatial players sit at their object's position and fade with distance
// from the listener; music players are not spatial. Copies made by Instantiate keep every
// setting (clip, volume, mute...) but start silent.
class AudioPlayer : public Component {
  JP_COMPONENT(AudioPlayer)
 public:
  std::shared_ptr<SoundClip> clip;
  float volume = 1.0f;  // 0..1
  // A muted player keeps playing (time runs on), only unheard.
  bool mute = false;
  bool loop = false;
  bool spatial = false;
  // Starts the clip whenever the player becomes enabled.
  bool playOnWake = false;
  float minDistance = 1.0f;
  float maxDistance = 50.0f;

  // Restarts the clip on the main voice.
  void Play();
  // Stops the main voice and every one-shot of this player.
  void Stop();
  // An extra voice at volume x volumeScale that never loops and overlaps whatever plays.
  void PlayOneShot(const std::shared_ptr<SoundClip>& oneShotClip, float volumeScale = 1.0f);
  bool isPlaying() const;
  // Whether what this player starts now could be heard: false while it is muted or the whole
  // app's audio is, so callers may skip setting up sounds nobody hears.
  bool audible() const;
  // Seconds into the main voice's clip; 0 when it is not playing.
  double time() const;
  // Field writes are picked up at late frame; these apply at once.
  void SetVolume(float value);
  void SetMute(bool value);

  void Describe(Fields& f) override {
    f("clip", clip);
    f("volume", volume);
    f("mute", mute);
    f("loop", loop);
    f("spatial", spatial);
    f("playOnWake", playOnWake);
    f("minDistance", minDistance);
    f("maxDistance", maxDistance);
    f.Action("Play", &AudioPlayer::Play);
    f.Action("Stop", &AudioPlayer::Stop);
  }

  void OnEnabled() override;
  void OnLateFrame() override;
  void OnDisabled() override;
  void OnDestroyed() override;

 private:
  struct OneShot {
    AudioVoice voice;
    float scale = 1.0f;
  };
  bool CanPlay(const char* what) const;
  float Gain(float scale) const;
  VoiceDesc Desc(const std::shared_ptr<SoundClip>& c, float scale, bool loops) const;
  void Sync();
  AudioVoice voice_;
  std::vector<OneShot> oneShots_;
  float appliedVolume_ = 1.0f;
  bool appliedMute_ = false;
  Vec3 appliedPosition_{0, 0, 0};
};

}  // namespace engine
