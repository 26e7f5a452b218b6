#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/reflect/asset.hpp"

namespace engine {

// A decoded sound: 16-bit PCM samples, channels interleaved. Loaded from ".wav" files under
// content/ (RIFF PCM, 8 or 16 bits, mono or stereo); 8-bit sources are widened to 16 bits.
class SoundClip : public Asset {
  JP_ASSET(SoundClip)
 public:
  int sampleRate = 0;
  int channels = 0;
  // Bits per sample of the source file (8 or 16); samples are always 16-bit.
  int sourceBits = 0;
  std::vector<std::int16_t> samples;
  // The file it was decoded from, for backends that stream from disk.
  std::string sourceFile;

  std::size_t frameCount() const { return channels > 0 ? samples.size() / static_cast<std::size_t>(channels) : 0; }
  // Seconds.
  double length() const { return sampleRate > 0 ? static_cast<double>(frameCount()) / sampleRate : 0.0; }

  // Decodes a whole WAV file held in memory; null with `error` set when it is not one we play.
  static std::shared_ptr<SoundClip> FromWav(const std::vector<std::uint8_t>& bytes, std::string& error);
  static std::shared_ptr<SoundClip> LoadWav(const std::string& fullPath, std::string& error);
  // A little-endian PCM WAV image of the clip (16-bit), for tools and tests.
  std::vector<std::uint8_t> ToWav() const;
};

}  // namespace engine
