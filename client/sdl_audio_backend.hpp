#pragma once
#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/audio/audio_backend.hpp"

namespace client {

// Left and right gains of a voice, 0..1.
struct StereoGains {
  float left = 1, right = 1;
};

// How a positioned voice sounds from the listener: attenuated with distance (the engine's
// spatial curve) and panned by how far it lies to the listener's right.
StereoGains SpatialStereo(const engine::Vec3& listener, const engine::Vec3& listenerRight, const engine::Vec3& source,
                          float minDistance, float maxDistance, float volume);

// Sound through SDL2_mixer: effects on mixer channels (overlapping plays each take a channel),
// long non-positioned loops streamed as music from their file, positioned voices panned and
// attenuated from the listener (the main camera).
class SdlAudioBackend : public engine::AudioBackend {
 public:
  static constexpr int kChannels = 32;
  // Long looping clips that are not positioned play as the music stream.
  static constexpr double kMusicSeconds = 20.0;

  // Opens the default audio device; null with the reason when there is none.
  static std::unique_ptr<SdlAudioBackend> Open(std::string& error);
  ~SdlAudioBackend() override;

  engine::VoiceId Play(const engine::VoiceDesc& voice) override;
  void Stop(engine::VoiceId id) override;
  bool IsPlaying(engine::VoiceId id) const override;
  double Time(engine::VoiceId id) const override;
  void SetVolume(engine::VoiceId id, float volume) override;
  void SetPosition(engine::VoiceId id, const engine::Vec3& position) override;
  void SetListener(const engine::Vec3& position) override;
  void Tick(double dt) override;

  // The listener's right, for panning (the camera's right axis).
  void SetListenerRight(const engine::Vec3& right);
  int PlayingCount() const;
  bool MusicPlaying() const;

 private:
  SdlAudioBackend() = default;
  struct Chunk {
    std::weak_ptr<engine::SoundClip> clip;
    std::vector<Uint8> data;
    Mix_Chunk* chunk = nullptr;
  };
  struct Voice {
    engine::VoiceDesc desc;
    int channel = -1;  // -1: the music stream
    double started = 0;
  };
  Mix_Chunk* ChunkFor(const std::shared_ptr<engine::SoundClip>& clip);
  void Apply(const Voice& v);
  bool Alive(engine::VoiceId id, const Voice& v) const;
  void FreeUnused();

  int frequency_ = 44100, channels_ = 2;
  Uint16 format_ = AUDIO_S16SYS;
  std::map<engine::VoiceId, Voice> voices_;
  std::vector<engine::VoiceId> channelVoice_ = std::vector<engine::VoiceId>(kChannels, 0);
  std::unordered_map<const engine::SoundClip*, Chunk> chunks_;
  Mix_Music* music_ = nullptr;
  engine::VoiceId musicVoice_ = 0;
  engine::VoiceId nextId_ = 1;
  engine::Vec3 listener_{0, 0, 0};
  engine::Vec3 right_{1, 0, 0};
  double clock_ = 0;
};

}  // namespace client
