/*
 * Drives the voices of one scene object through the app's AudioSystem, holding a handle for the
 * main sound and one for each one-shot. Starting a sound turns the component's settings into a
 * voice description; after that, Sync pushes later volume, mute and position changes to voices
 * already running. It compares the settings with the values last pushed, and those values are
 * shared by the main voice and the one-shots. Disabling or destroying the component stops them
 * all.
 */
#include "engine/audio/audio_player.hpp"

#include <algorithm>

#include "engine/app/app.hpp"
#include "engine/core/log.hpp"
#include "engine/reflect/registry.hpp"
#include "engine/scene/scene.hpp"

namespace engine {

JP_REGISTER_COMPONENT(AudioPlayer);

namespace {
AudioSystem& Audio() { return App::Current().audio(); }
}  // namespace

bool AudioPlayer::CanPlay(const char* what) const {
  Scene* s = scene();
  if (!s || !s->running() || !isActiveAndEnabled()) {
    std::string where = sceneObject() ? " on '" + sceneObject()->name + "'" : std::string();
    Log::Warning(std::string("AudioPlayer.") + what + where + ": the player is not active in a running scene");
    return false;
  }
  return true;
}

float AudioPlayer::Gain(float scale) const {
  if (mute) return 0.0f;
  return std::clamp(volume, 0.0f, 1.0f) * std::max(scale, 0.0f);
}

VoiceDesc AudioPlayer::Desc(const std::shared_ptr<SoundClip>& c, float scale, bool loops) const {
  VoiceDesc d;
  d.clip = c;
  d.volume = Gain(scale);
  d.loop = loops;
  d.spatial = spatial;
  d.position = transform() ? transform()->position() : Vec3(0);
  d.minDistance = minDistance;
  d.maxDistance = maxDistance;
  return d;
}

void AudioPlayer::Play() {
  if (!CanPlay("Play")) return;
  Sync();  // one-shots still playing keep up with volume changes made before this call
  AudioSystem& audio = Audio();
  // The old voice ends before the clip is checked, so Play without a clip still silences the main
  // voice.
  audio.Stop(voice_);
  voice_ = {};
  if (!clip) {
    Log::Warning("AudioPlayer.Play on '" + sceneObject()->name + "': no clip");
    return;
  }
  VoiceDesc d = Desc(clip, 1.0f, loop);
  voice_ = audio.Play(d);
  // The new voice already has these values, so Sync has nothing to send it until a setting
  // changes.
  appliedVolume_ = volume;
  appliedMute_ = mute;
  appliedPosition_ = d.position;
}

void AudioPlayer::PlayOneShot(const std::shared_ptr<SoundClip>& oneShotClip, float volumeScale) {
  if (!CanPlay("PlayOneShot")) return;
  if (!oneShotClip) {
    Log::Warning("AudioPlayer.PlayOneShot on '" + sceneObject()->name + "': no clip");
    return;
  }
  Sync();
  AudioSystem& audio = Audio();
  // Finished one-shots are dropped before the new one is added, so many calls within one frame do
  // not pile up dead handles.
  std::erase_if(oneShots_, [&](const OneShot& o) { return !audio.IsPlaying(o.voice); });
  AudioVoice v = audio.Play(Desc(oneShotClip, volumeScale, false));
  if (v) oneShots_.push_back(OneShot{v, volumeScale});
}

void AudioPlayer::Stop() {
  if (!voice_ && oneShots_.empty()) return;
  AudioSystem& audio = Audio();
  audio.Stop(voice_);
  voice_ = {};
  for (auto& o : oneShots_) audio.Stop(o.voice);
  oneShots_.clear();
}

bool AudioPlayer::audible() const { return !mute && !Audio().muted(); }

bool AudioPlayer::isPlaying() const { return voice_ && Audio().IsPlaying(voice_); }

double AudioPlayer::time() const { return voice_ ? Audio().Time(voice_) : 0.0; }

void AudioPlayer::SetVolume(float value) {
  volume = value;
  Sync();
}

void AudioPlayer::SetMute(bool value) {
  mute = value;
  Sync();
}

void AudioPlayer::Sync() {
  if (!voice_ && oneShots_.empty()) return;
  AudioSystem& audio = Audio();
  if (volume != appliedVolume_ || mute != appliedMute_) {
    audio.SetVolume(voice_, Gain(1.0f));
    // Each one-shot keeps its own scale: at volume 0.5, a one-shot of scale 0.4 is set to 0.2.
    for (auto& o : oneShots_) audio.SetVolume(o.voice, Gain(o.scale));
    appliedVolume_ = volume;
    appliedMute_ = mute;
  }
  if (spatial && transform()) {
    Vec3 p = transform()->position();
    if (p != appliedPosition_) {
      audio.SetPosition(voice_, p);
      for (auto& o : oneShots_) audio.SetPosition(o.voice, p);
      appliedPosition_ = p;
    }
  }
}

void AudioPlayer::OnEnabled() {
  if (playOnWake && clip) Play();
}

void AudioPlayer::OnLateFrame() {
  if (!oneShots_.empty()) {
    AudioSystem& audio = Audio();
    std::erase_if(oneShots_, [&](const OneShot& o) { return !audio.IsPlaying(o.voice); });
  }
  Sync();
}

void AudioPlayer::OnDisabled() { Stop(); }
void AudioPlayer::OnDestroyed() { Stop(); }

}  // namespace engine
