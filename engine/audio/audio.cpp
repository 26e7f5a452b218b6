#include "engine/audio/audio.hpp"

#include <cmath>

#include "engine/audio/silent_audio_backend.hpp"

namespace engine {

AudioSystem::AudioSystem() : backend_(std::make_unique<SilentAudioBackend>()) {}
AudioSystem::~AudioSystem() = default;

void AudioSystem::Tick(double dt) { backend_->Tick(dt); }

void AudioSystem::SetBackend(std::unique_ptr<AudioBackend> backend) {
  backend_ = backend ? std::move(backend) : std::make_unique<SilentAudioBackend>();
  ++generation_;
  backend_->SetListener(listener_);
}

SilentAudioBackend* AudioSystem::silentBackend() { return dynamic_cast<SilentAudioBackend*>(backend_.get()); }

AudioVoice AudioSystem::Play(const VoiceDesc& voice) {
  VoiceId id = backend_->Play(voice);
  return id ? AudioVoice{generation_, id} : AudioVoice{};
}

void AudioSystem::Stop(const AudioVoice& v) {
  if (Current(v)) backend_->Stop(v.id);
}
bool AudioSystem::IsPlaying(const AudioVoice& v) const { return Current(v) && backend_->IsPlaying(v.id); }
double AudioSystem::Time(const AudioVoice& v) const { return Current(v) ? backend_->Time(v.id) : 0.0; }
void AudioSystem::SetVolume(const AudioVoice& v, float volume) {
  if (Current(v)) backend_->SetVolume(v.id, volume);
}
void AudioSystem::SetPosition(const AudioVoice& v, const Vec3& position) {
  if (Current(v)) backend_->SetPosition(v.id, position);
}

void AudioSystem::SetListener(const Vec3& position) {
  listener_ = position;
  backend_->SetListener(position);
}

float AudioSystem::SpatialGain(float distance, float minDistance, float maxDistance) {
  if (!std::isfinite(distance)) return 0.0f;
  if (distance <= minDistance) return 1.0f;
  if (!(maxDistance > minDistance) || distance >= maxDistance) return 0.0f;
  return 1.0f - (distance - minDistance) / (maxDistance - minDistance);
}

}  // namespace engine
