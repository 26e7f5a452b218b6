#pragma once
#include <map>
#include <string>
#include <vector>

#include "engine/audio/audio_backend.hpp"

namespace engine {

// The headless backend: no output, but it keeps time like a real one (a clip plays for its
// length, a loop until stopped) and records the latest plays, so tests can check what was heard.
// The record is bounded: hours of headless play (the autopilot's runs) must not grow with it.
class SilentAudioBackend : public AudioBackend {
 public:
  // Plays kept; once full, the older half goes.
  static constexpr std::size_t kPlayHistory = 1024;

  struct PlayRecord {
    VoiceId id = 0;
    std::string clipName;
    float volume = 0;
    bool loop = false;
    bool spatial = false;
    Vec3 position{0, 0, 0};
    double time = 0;  // backend clock when it started
  };

  VoiceId Play(const VoiceDesc& voice) override;
  void Stop(VoiceId id) override;
  bool IsPlaying(VoiceId id) const override;
  double Time(VoiceId id) const override;
  void SetVolume(VoiceId id, float volume) override;
  void SetPosition(VoiceId id, const Vec3& position) override;
  void SetListener(const Vec3& position) override { listener_ = position; }
  void Tick(double dt) override;

  // The latest plays, oldest first (at most kPlayHistory).
  const std::vector<PlayRecord>& Plays() const { return plays_; }
  void ClearPlays() { plays_.clear(); }
  std::size_t PlayingCount() const { return voices_.size(); }
  // Current volume of a playing voice (mute and volume changes land here); -1 when none.
  float VolumeOf(VoiceId id) const;
  Vec3 listener() const { return listener_; }
  // Seconds of ticks since the backend was made.
  double clock() const { return clock_; }

 private:
  struct Voice {
    VoiceDesc desc;
    double time = 0;
  };
  std::map<VoiceId, Voice> voices_;
  std::vector<PlayRecord> plays_;
  VoiceId nextId_ = 1;
  Vec3 listener_{0, 0, 0};
  double clock_ = 0;
};

}  // namespace engine
