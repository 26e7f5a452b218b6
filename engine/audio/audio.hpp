#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/audio/audio_backend.hpp"

namespace engine {

class SilentAudioBackend;

// A voice started through the AudioSystem. It remembers which backend started it, so a voice
// of a replaced backend reads as ended instead of naming some other sound.
struct AudioVoice {
  std::uint64_t generation = 0;
  VoiceId id = 0;
  explicit operator bool() const { return id != 0; }
};

// Audio output of the app: owns the backend (silent until the client installs its own) and
// the listener position (the client keeps it on the main camera).
class AudioSystem {
 public:
  AudioSystem();
  ~AudioSystem();
  AudioSystem(const AudioSystem&) = delete;
  AudioSystem& operator=(const AudioSystem&) = delete;

  // Called by the app once per frame with unscaled seconds.
  void Tick(double dt);

  // Voices of the previous backend end with it. Null installs a fresh silent backend.
  void SetBackend(std::unique_ptr<AudioBackend> backend);
  AudioBackend& backend() { return *backend_; }
  // The headless backend, or null once the client installed another.
  SilentAudioBackend* silentBackend();

  AudioVoice Play(const VoiceDesc& voice);
  void Stop(const AudioVoice& voice);
  bool IsPlaying(const AudioVoice& voice) const;
  double Time(const AudioVoice& voice) const;
  void SetVolume(const AudioVoice& voice, float volume);
  void SetPosition(const AudioVoice& voice, const Vec3& position);

  void SetListener(const Vec3& position);
  Vec3 listener() const { return listener_; }

  // While muted every voice plays at volume 0 (a park played faster than real time would fire
  // its sounds in a burst); unmuting gives the voices still playing, such as looping music,
  // their volume back.
  void SetMuted(bool muted);
  bool muted() const { return muted_; }

  // Gain of a spatial voice at `distance` from the listener: full up to minDistance, fading
  // linearly to silence at maxDistance.
  static float SpatialGain(float distance, float minDistance, float maxDistance);

 private:
  bool Current(const AudioVoice& v) const { return v.id != 0 && v.generation == generation_; }
  std::unique_ptr<AudioBackend> backend_;
  std::uint64_t generation_ = 1;
  Vec3 listener_{0, 0, 0};
  bool muted_ = false;
  struct Held {
    AudioVoice voice;
    float volume = 1;
  };
  std::vector<Held> held_;  // voices started or changed while muted, with their own volume
};

}  // namespace engine
