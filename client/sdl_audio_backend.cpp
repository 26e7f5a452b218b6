/*
 * Plays voices by binding an id to either a mixer channel or the single music stream, and keeps
 * the voice's settings so its loudness can be worked out again later. Two records say which id
 * owns an output now: one slot per channel, and one id for the music. Alive checks them together
 * with the mixer, and the other calls rely on it before touching an output. Volume, position and
 * listener changes all go through Apply. Tick has to run regularly, because it advances the clock
 * behind Time, drops ended voices and then releases converted clips nobody holds.
 */
#include "client/sdl_audio_backend.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/audio/audio.hpp"
#include "engine/audio/sound_clip.hpp"
#include "engine/core/log.hpp"

namespace client {
using engine::Vec3;
using engine::VoiceId;

StereoGains SpatialStereo(const Vec3& listener, const Vec3& right, const Vec3& source, float minDistance, float maxDistance,
                          float volume) {
  Vec3 d = source - listener;
  float distance = glm::length(d);
  float gain = std::clamp(std::isfinite(volume) ? volume : 0.0f, 0.0f, 1.0f) *
               engine::AudioSystem::SpatialGain(distance, minDistance, maxDistance);
  // Equal-power panning; a sound never leaves one ear completely.
  float side = distance > 1e-4f ? std::clamp(glm::dot(d, engine::SafeNormalize(right)) / distance, -1.0f, 1.0f) : 0.0f;
  // Maps side -1..1 to an angle between 9 and 81 degrees, so neither gain reaches zero. Straight
  // ahead gives 45 degrees and full gain in both ears; fully right gives about 0.22 left, while
  // the right value of about 1.40 is capped at 1.
  float angle = (side * 0.8f + 1.0f) * 0.25f * 3.14159265f;
  StereoGains g;
  g.left = gain * std::min(1.0f, std::cos(angle) * 1.41421356f);
  g.right = gain * std::min(1.0f, std::sin(angle) * 1.41421356f);
  return g;
}

std::unique_ptr<SdlAudioBackend> SdlAudioBackend::Open(std::string& error) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    error = std::string("cannot start audio: ") + SDL_GetError();
    return nullptr;
  }
  if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
    error = std::string("no audio device: ") + Mix_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  std::unique_ptr<SdlAudioBackend> b(new SdlAudioBackend());
  int freq = 0, channels = 0;
  Uint16 format = 0;
  // The device may open with another format than the one asked for. What it reports is the target
  // of the conversion in ChunkFor; if the query fails, the member defaults stay.
  if (Mix_QuerySpec(&freq, &format, &channels)) {
    b->frequency_ = freq;
    b->format_ = format;
    b->channels_ = channels;
  }
  Mix_AllocateChannels(kChannels);
  return b;
}

// Playback halts before the music and chunks are freed, and both are freed before the mixer
// closes. Freeing a chunk leaves its samples alone, since they belong to the vector beside it.
SdlAudioBackend::~SdlAudioBackend() {
  Mix_HaltChannel(-1);
  Mix_HaltMusic();
  if (music_) Mix_FreeMusic(music_);
  for (auto& [clip, c] : chunks_)
    if (c.chunk) Mix_FreeChunk(c.chunk);
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

Mix_Chunk* SdlAudioBackend::ChunkFor(const std::shared_ptr<engine::SoundClip>& clip) {
  auto it = chunks_.find(clip.get());
  // The map is keyed by raw address, which a new clip can reuse after an old one dies. Locking the
  // weak pointer tells the two apart, and a stale entry is replaced.
  if (it != chunks_.end() && it->second.clip.lock() == clip) return it->second.chunk;
  if (it != chunks_.end()) {
    if (it->second.chunk) Mix_FreeChunk(it->second.chunk);
    chunks_.erase(it);
  }
  if (clip->channels < 1 || clip->channels > 2 || clip->sampleRate <= 0 || clip->samples.empty()) return nullptr;
  // Converted once to the device's format, so playing costs nothing but mixing.
  SDL_AudioCVT cvt;
  if (SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, static_cast<Uint8>(clip->channels), clip->sampleRate, format_,
                        static_cast<Uint8>(channels_), frequency_) < 0) {
    engine::Log::Warning("Audio: cannot convert " + clip->name + ": " + SDL_GetError());
    return nullptr;
  }
  Chunk c;
  c.clip = clip;
  const std::size_t bytes = clip->samples.size() * sizeof(std::int16_t);
  // Conversion happens in place, so the buffer needs room for its largest stage. Mono at 22050 Hz
  // going to 16-bit stereo at 44100 Hz ends up about four times as long.
  c.data.resize(bytes * static_cast<std::size_t>(std::max(cvt.len_mult, 1)));
  std::memcpy(c.data.data(), clip->samples.data(), bytes);
  cvt.len = static_cast<int>(bytes);
  cvt.buf = c.data.data();
  if (cvt.needed && SDL_ConvertAudio(&cvt) != 0) {
    engine::Log::Warning("Audio: cannot convert " + clip->name + ": " + SDL_GetError());
    return nullptr;
  }
  c.data.resize(static_cast<std::size_t>(cvt.needed ? cvt.len_cvt : cvt.len));
  // The chunk points into the vector instead of copying it, so the data must have its final size
  // by now. Moving the entry into the map keeps the vector's buffer, and the pointer with it.
  c.chunk = Mix_QuickLoad_RAW(c.data.data(), static_cast<Uint32>(c.data.size()));
  if (!c.chunk) return nullptr;
  Mix_Chunk* chunk = c.chunk;
  chunks_.emplace(clip.get(), std::move(c));
  return chunk;
}

// A channel that is playing is not enough: it may have passed to a newer voice, so the slot must
// still carry this id.
bool SdlAudioBackend::Alive(VoiceId id, const Voice& v) const {
  if (v.channel < 0) return musicVoice_ == id && Mix_PlayingMusic();
  return v.channel < kChannels && channelVoice_[static_cast<std::size_t>(v.channel)] == id && Mix_Playing(v.channel);
}

void SdlAudioBackend::Apply(const Voice& v) {
  float volume = std::clamp(std::isfinite(v.desc.volume) ? v.desc.volume : 0.0f, 0.0f, 1.0f);
  if (v.channel < 0) {
    Mix_VolumeMusic(static_cast<int>(std::lround(volume * MIX_MAX_VOLUME)));
    return;
  }
  StereoGains g{volume, volume};
  if (v.desc.spatial) g = SpatialStereo(listener_, right_, v.desc.position, v.desc.minDistance, v.desc.maxDistance, volume);
  // The louder side becomes the channel volume and panning carries only the ratio. Gains of 0.25
  // and 0.5 give volume 64 of 128 and panning 128 and 255. Near silence the volume rounds to 0, so
  // the division is skipped.
  float loud = std::max(g.left, g.right);
  Mix_Volume(v.channel, static_cast<int>(std::lround(loud * MIX_MAX_VOLUME)));
  if (loud > 1e-4f)
    Mix_SetPanning(v.channel, static_cast<Uint8>(std::lround(255 * g.left / loud)), static_cast<Uint8>(std::lround(255 * g.right / loud)));
}

// Returns 0 when nothing could be started; real ids count up from 1.
VoiceId SdlAudioBackend::Play(const engine::VoiceDesc& desc) {
  if (!desc.clip) return 0;
  VoiceId id = nextId_++;
  Voice v;
  v.desc = desc;
  v.started = clock_;
  const bool music = desc.loop && !desc.spatial && desc.clip->length() >= kMusicSeconds && !desc.clip->sourceFile.empty();
  if (music) {
    Mix_HaltMusic();
    if (music_) Mix_FreeMusic(music_);
    music_ = Mix_LoadMUS(desc.clip->sourceFile.c_str());
    if (music_ && Mix_PlayMusic(music_, -1) == 0) {
      if (musicVoice_) voices_.erase(musicVoice_);
      musicVoice_ = id;
      v.channel = -1;
      voices_.emplace(id, v);
      Apply(v);
      return id;
    }
    // A stream that fails to start falls through to a mixer channel. The previous music has been
    // halted by then, and Tick removes its voice.
    engine::Log::Warning(std::string("Audio: cannot stream ") + desc.clip->sourceFile + ": " + Mix_GetError());
  }
  Mix_Chunk* chunk = ChunkFor(desc.clip);
  if (!chunk) return 0;
  int channel = Mix_PlayChannel(-1, chunk, desc.loop ? -1 : 0);
  if (channel < 0 || channel >= kChannels) return 0;  // every channel is busy
  // The mixer may hand out a channel whose last voice ended since the previous Tick, so that
  // voice's entry is dropped here.
  if (VoiceId old = channelVoice_[static_cast<std::size_t>(channel)]) voices_.erase(old);
  channelVoice_[static_cast<std::size_t>(channel)] = id;
  v.channel = channel;
  voices_.emplace(id, v);
  Apply(v);
  return id;
}

void SdlAudioBackend::Stop(VoiceId id) {
  auto it = voices_.find(id);
  if (it == voices_.end()) return;
  if (Alive(id, it->second)) {
    if (it->second.channel < 0) {
      Mix_HaltMusic();
      musicVoice_ = 0;
    } else {
      Mix_HaltChannel(it->second.channel);
      channelVoice_[static_cast<std::size_t>(it->second.channel)] = 0;
    }
  }
  voices_.erase(it);
}

bool SdlAudioBackend::IsPlaying(VoiceId id) const {
  auto it = voices_.find(id);
  return it != voices_.end() && Alive(id, it->second);
}

double SdlAudioBackend::Time(VoiceId id) const {
  auto it = voices_.find(id);
  if (it == voices_.end() || !Alive(id, it->second)) return 0;
  // Position comes from the clock Tick advances, not from the device. After 45 seconds a 20 second
  // loop reports 5, while a one-shot stays at its length.
  double t = clock_ - it->second.started, len = it->second.desc.clip->length();
  if (len <= 0) return 0;
  return it->second.desc.loop ? std::fmod(t, len) : std::min(t, len);
}

void SdlAudioBackend::SetVolume(VoiceId id, float volume) {
  auto it = voices_.find(id);
  if (it == voices_.end() || !Alive(id, it->second)) return;
  it->second.desc.volume = volume;
  Apply(it->second);
}

void SdlAudioBackend::SetPosition(VoiceId id, const Vec3& position) {
  auto it = voices_.find(id);
  if (it == voices_.end() || !Alive(id, it->second)) return;
  it->second.desc.position = position;
  if (it->second.desc.spatial) Apply(it->second);
}

void SdlAudioBackend::SetListener(const Vec3& position) {
  if (position == listener_) return;
  listener_ = position;
  for (auto& [id, v] : voices_)
    if (v.desc.spatial && Alive(id, v)) Apply(v);
}

void SdlAudioBackend::SetListenerRight(const Vec3& right) {
  // A near-zero vector has no direction to pan by, so the last usable one is kept.
  if (glm::dot(right, right) < 1e-8f || right == right_) return;
  right_ = right;
  for (auto& [id, v] : voices_)
    if (v.desc.spatial && Alive(id, v)) Apply(v);
}

void SdlAudioBackend::FreeUnused() {
  for (auto it = chunks_.begin(); it != chunks_.end();) {
    if (!it->second.clip.expired()) {
      ++it;
      continue;
    }
    // No voice can still hold it (voices keep their clip), but halt any channel on it anyway.
    for (int c = 0; c < kChannels; ++c)
      if (Mix_GetChunk(c) == it->second.chunk) Mix_HaltChannel(c);
    Mix_FreeChunk(it->second.chunk);
    it = chunks_.erase(it);
  }
}

// Ended voices go first because each holds a reference to its clip; only then can FreeUnused see
// the clip as expired in the same call.
void SdlAudioBackend::Tick(double dt) {
  if (std::isfinite(dt) && dt > 0) clock_ += dt;
  for (auto it = voices_.begin(); it != voices_.end();) {
    if (Alive(it->first, it->second)) {
      ++it;
      continue;
    }
    if (it->second.channel >= 0 && channelVoice_[static_cast<std::size_t>(it->second.channel)] == it->first)
      channelVoice_[static_cast<std::size_t>(it->second.channel)] = 0;
    if (it->second.channel < 0 && musicVoice_ == it->first) musicVoice_ = 0;
    it = voices_.erase(it);
  }
  FreeUnused();
}

int SdlAudioBackend::PlayingCount() const {
  int n = 0;
  for (const auto& [id, v] : voices_)
    if (Alive(id, v)) n++;
  return n;
}

bool SdlAudioBackend::MusicPlaying() const { return musicVoice_ != 0 && Mix_PlayingMusic(); }

}  // namespace client
