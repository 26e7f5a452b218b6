#pragma once
#include <cstdint>
#include <memory>

#include "engine/audio/sound_clip.hpp"
#include "engine/core/math.hpp"

namespace engine {

// Ids are never reused by a backend; 0 means "no voice".
using VoiceId = std::uint64_t;

// One sound to start. Spatial voices fade with the distance between `position` and the
// listener (AudioSystem::SpatialGain gives the curve); others play at `volume` wherever they are.
struct VoiceDesc {
  std::shared_ptr<SoundClip> clip;
  float volume = 1.0f;
  bool loop = false;
  bool spatial = false;
  Vec3 position{0, 0, 0};
  float minDistance = 1.0f;
  float maxDistance = 50.0f;
};

// Where sound goes: SDL2_mixer in the client, SilentAudioBackend headless. Called on the main
// thread only. Every call with an id the backend does not know (ended, stopped) is ignored.
class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  // Starts a voice at once; 0 when it cannot (no clip, no free channel).
  virtual VoiceId Play(const VoiceDesc& voice) = 0;
  virtual void Stop(VoiceId id) = 0;
  virtual bool IsPlaying(VoiceId id) const = 0;
  // Seconds into the clip (wraps for loops); 0 for a voice that is not playing.
  virtual double Time(VoiceId id) const = 0;
  virtual void SetVolume(VoiceId id, float volume) = 0;
  virtual void SetPosition(VoiceId id, const Vec3& position) = 0;
  virtual void SetListener(const Vec3& position) = 0;
  // Once per frame with unscaled seconds: sound keeps real time when the game is paused.
  virtual void Tick(double dt) = 0;
};

}  // namespace engine
