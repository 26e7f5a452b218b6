/*
 * Passes voice calls to a replaceable backend and shields callers from the replacement. Every
 * voice carries the generation it was started in, and calls on a voice from an earlier generation
 * do nothing or read as ended. While muted, intended volumes are collected in held_ and sent to
 * the backend on unmuting.
 */
#include "engine/audio/audio.hpp"

#include <algorithm>
#include <cmath>

#include "engine/audio/silent_audio_backend.hpp"

namespace engine {

AudioSystem::AudioSystem() : backend_(std::make_unique<SilentAudioBackend>()) {}
AudioSystem::~AudioSystem() = default;

void AudioSystem::Tick(double dt) { backend_->Tick(dt); }

void AudioSystem::SetBackend(std::unique_ptr<AudioBackend> backend) {
  backend_ = backend ? std::move(backend) : std::make_unique<SilentAudioBackend>();
  // A voice from generation 1 no longer matches once this is 2, even if the new backend hands out
  // the same id. held_ names old voices, so it is emptied, and the new backend is told the current
  // listener position.
  ++generation_;
  held_.clear();
  backend_->SetListener(listener_);
}

SilentAudioBackend* AudioSystem::silentBackend() { return dynamic_cast<SilentAudioBackend*>(backend_.get()); }

AudioVoice AudioSystem::Play(const VoiceDesc& voice) {
  if (muted_) {
    VoiceDesc silent = voice;
    silent.volume = 0;
    VoiceId id = backend_->Play(silent);
    if (!id) return {};
    AudioVoice v{generation_, id};
    // One-shot voices that already ended are dropped, so a long muted run keeps this list short.
    std::erase_if(held_, [this](const Held& h) { return !IsPlaying(h.voice); });
    // Remembers the requested volume, since the backend was given 0.
    held_.push_back({v, voice.volume});
    return v;
  }
  VoiceId id = backend_->Play(voice);
  return id ? AudioVoice{generation_, id} : AudioVoice{};
}

void AudioSystem::SetMuted(bool muted) {
  if (muted == muted_) return;
  muted_ = muted;
  if (muted_) return;
  for (const Held& h : held_)
    if (IsPlaying(h.voice)) backend_->SetVolume(h.voice.id, h.volume);
  held_.clear();
}

void AudioSystem::Stop(const AudioVoice& v) {
  if (Current(v)) backend_->Stop(v.id);
}
bool AudioSystem::IsPlaying(const AudioVoice& v) const { return Current(v) && backend_->IsPlaying(v.id); }
double AudioSystem::Time(const AudioVoice& v) const { return Current(v) ? backend_->Time(v.id) : 0.0; }
void AudioSystem::SetVolume(const AudioVoice& v, float volume) {
  if (!Current(v)) return;
  if (muted_) {
    // Comparing ids is enough, because held_ is emptied whenever the backend changes.
    auto it = std::find_if(held_.begin(), held_.end(), [&](const Held& h) { return h.voice.id == v.id; });
    if (it != held_.end()) it->volume = volume;
    else held_.push_back({v, volume});
    return;
  }
  backend_->SetVolume(v.id, volume);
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
  // Equal or reversed distances would make the division below meaningless, so the voice cuts off
  // at minDistance.
  if (!(maxDistance > minDistance) || distance >= maxDistance) return 0.0f;
  // With distances 2 and 10, a voice at 4 gets 1 - 2/8 = 0.75.
  return 1.0f - (distance - minDistance) / (maxDistance - minDistance);
}

}  // namespace engine
