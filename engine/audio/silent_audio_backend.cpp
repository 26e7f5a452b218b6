#include "engine/audio/silent_audio_backend.hpp"

#include <cmath>

namespace engine {

namespace {
// Frame times are floats; a clip whose length is reached to within this counts as ended.
constexpr double kEndSlack = 1e-7;
}

VoiceId SilentAudioBackend::Play(const VoiceDesc& voice) {
  if (!voice.clip) return 0;
  VoiceId id = nextId_++;
  voices_[id] = Voice{voice, 0.0};
  if (plays_.size() >= kPlayHistory)
    plays_.erase(plays_.begin(), plays_.begin() + static_cast<std::ptrdiff_t>(kPlayHistory / 2));
  plays_.push_back(PlayRecord{id, voice.clip->name, voice.volume, voice.loop, voice.spatial, voice.position, clock_});
  return id;
}

void SilentAudioBackend::Stop(VoiceId id) { voices_.erase(id); }

bool SilentAudioBackend::IsPlaying(VoiceId id) const { return voices_.count(id) > 0; }

double SilentAudioBackend::Time(VoiceId id) const {
  auto it = voices_.find(id);
  return it == voices_.end() ? 0.0 : it->second.time;
}

void SilentAudioBackend::SetVolume(VoiceId id, float volume) {
  auto it = voices_.find(id);
  if (it != voices_.end()) it->second.desc.volume = volume;
}

void SilentAudioBackend::SetPosition(VoiceId id, const Vec3& position) {
  auto it = voices_.find(id);
  if (it != voices_.end()) it->second.desc.position = position;
}

float SilentAudioBackend::VolumeOf(VoiceId id) const {
  auto it = voices_.find(id);
  return it == voices_.end() ? -1.0f : it->second.desc.volume;
}

void SilentAudioBackend::Tick(double dt) {
  if (!(dt > 0)) return;
  clock_ += dt;
  for (auto it = voices_.begin(); it != voices_.end();) {
    Voice& v = it->second;
    const double len = v.desc.clip->length();
    v.time += dt;
    if (v.desc.loop) {
      // An empty looping clip has nothing to repeat; it stays "playing" at time 0 until stopped.
      // Below the length the remainder is the time itself; the division is left for the wrap.
      if (!(len > 0))
        v.time = 0.0;
      else if (v.time >= len)
        v.time = std::fmod(v.time, len);
      ++it;
    } else if (v.time >= len - kEndSlack) {
      it = voices_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace engine
