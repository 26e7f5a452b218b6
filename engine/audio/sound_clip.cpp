/*
 * Turns WAV bytes into interleaved 16-bit samples and back. Loading runs from the registered
 * ".wav" loader through LoadWav, which reads the file, to FromWav, which walks the chunks, checks
 * the format and converts the samples. A failure travels up as a null clip plus a text, to which
 * LoadWav adds the path. Only the loader at the end turns a failure into an empty clip, so direct
 * callers of LoadWav or FromWav must still handle null.
 */
#include "engine/audio/sound_clip.hpp"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/content/resources.hpp"
#include "engine/core/log.hpp"
#include "engine/reflect/registry.hpp"

namespace engine {

JP_REGISTER_ASSET(SoundClip);

namespace {

constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;
// A clip of more than this many bytes of samples is a mistake in content, not a sound effect.
constexpr std::uint64_t kMaxDataBytes = 512ull * 1024 * 1024;

// Bytes are combined by shifts, so the value is read as little-endian on any host and the pointer
// needs no alignment: bytes 0x44 0xAC give 0xAC44, which is 44100. The caller must have checked
// the bounds.
std::uint16_t U16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
std::uint32_t U32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
void Put16(std::vector<std::uint8_t>& out, std::uint16_t v) {
  out.push_back(static_cast<std::uint8_t>(v & 0xFF));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>((v >> (8 * i)) & 0xFF));
}
// Byte by byte: a ranged insert here trips a false -Wstringop-overflow in GCC 12 at -O2.
void PutTag(std::vector<std::uint8_t>& out, const char* tag) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(tag[i]));
}

bool Fail(std::string& error, const std::string& why) {
  error = "not a playable WAV file: " + why;
  return false;
}

struct Format {
  std::uint16_t tag = 0;
  std::uint16_t channels = 0;
  std::uint32_t sampleRate = 0;
  std::uint16_t blockAlign = 0;
  std::uint16_t bits = 0;
};

// Reads the fields at their fixed offsets; p must have `size` readable bytes. The byte rate at
// offset 8 is skipped. The fields are stored before they are checked, so after a failure fmt holds
// the rejected values.
bool ParseFormat(const std::uint8_t* p, std::uint32_t size, Format& fmt, std::string& error) {
  if (size < 16) return Fail(error, "the format chunk is too short");
  fmt.tag = U16(p);
  fmt.channels = U16(p + 2);
  fmt.sampleRate = U32(p + 4);
  fmt.blockAlign = U16(p + 12);
  fmt.bits = U16(p + 14);
  if (fmt.tag == kFormatExtensible) {
    // The real format is the first two bytes of the sub-format identifier.
    if (size < 40) return Fail(error, "the extensible format chunk is too short");
    fmt.tag = U16(p + 24);
  }
  if (fmt.tag != kFormatPcm) return Fail(error, "only uncompressed PCM is supported (format " + std::to_string(fmt.tag) + ")");
  if (fmt.channels != 1 && fmt.channels != 2)
    return Fail(error, "only mono or stereo is supported (" + std::to_string(fmt.channels) + " channels)");
  if (fmt.bits != 8 && fmt.bits != 16)
    return Fail(error, "only 8- or 16-bit samples are supported (" + std::to_string(fmt.bits) + " bits)");
  if (fmt.sampleRate == 0 || fmt.sampleRate > 384000)
    return Fail(error, "sample rate " + std::to_string(fmt.sampleRate) + " is out of range");
  // 16-bit stereo must give 2 * 16 / 8 = 4. With channels and bits already checked, this also
  // means blockAlign is not zero, and FromWav divides by it.
  if (fmt.blockAlign != fmt.channels * fmt.bits / 8) return Fail(error, "the block size does not match the format");
  return true;
}

}  // namespace

std::shared_ptr<SoundClip> SoundClip::FromWav(const std::vector<std::uint8_t>& bytes, std::string& error) {
  const std::size_t n = bytes.size();
  const std::uint8_t* b = bytes.data();
  if (n < 12 || std::memcmp(b, "RIFF", 4) != 0 || std::memcmp(b + 8, "WAVE", 4) != 0) {
    Fail(error, "missing the RIFF/WAVE header");
    return nullptr;
  }
  Format fmt;
  bool haveFormat = false;
  const std::uint8_t* data = nullptr;
  std::uint32_t dataSize = 0;
  // Every chunk moves the cursor forward by at least its 8-byte header, so this ends.
  std::size_t pos = 12;
  while (pos + 8 <= n) {
    const std::uint8_t* chunk = b + pos;
    std::uint32_t size = U32(chunk + 4);
    std::size_t body = pos + 8;
    // The loop condition keeps body within n, so this subtraction cannot wrap, whereas adding a
    // size near 4 GiB to body could where size_t has 32 bits.
    if (size > n - body) {
      Fail(error, "chunk '" + std::string(reinterpret_cast<const char*>(chunk), 4) + "' runs past the end of the file");
      return nullptr;
    }
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      if (!ParseFormat(b + body, size, fmt, error)) return nullptr;
      haveFormat = true;
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      // The walk ends at the data chunk, so a format chunk placed after it would not be reached.
      if (!haveFormat) {
        Fail(error, "the data chunk comes before the format chunk");
        return nullptr;
      }
      data = b + body;
      dataSize = size;
      break;
    }
    // Chunks are padded to an even size.
    pos = body + size + (size & 1u);
  }
  if (!haveFormat) {
    Fail(error, "no format chunk");
    return nullptr;
  }
  if (!data) {
    Fail(error, "no data chunk");
    return nullptr;
  }
  if (dataSize > kMaxDataBytes) {
    Fail(error, "the sample data is larger than 512 MiB");
    return nullptr;
  }

  auto clip = std::make_shared<SoundClip>();
  clip->sampleRate = static_cast<int>(fmt.sampleRate);
  clip->channels = fmt.channels;
  clip->sourceBits = fmt.bits;
  // A trailing partial frame (a common writer bug) is dropped rather than misread.
  std::size_t frames = dataSize / fmt.blockAlign;
  // With a 4-byte block, 10 bytes of data give 2 frames and 4 samples, and the last 2 bytes are
  // left out.
  std::size_t count = frames * fmt.channels;
  clip->samples.resize(count);
  if (fmt.bits == 8) {
    // 8-bit WAV samples are unsigned with silence at 128: 0 becomes -32768, 128 becomes 0 and 255
    // becomes 32512.
    for (std::size_t i = 0; i < count; ++i)
      clip->samples[i] = static_cast<std::int16_t>((static_cast<int>(data[i]) - 128) * 256);
  } else {
    for (std::size_t i = 0; i < count; ++i) clip->samples[i] = static_cast<std::int16_t>(U16(data + 2 * i));
  }
  return clip;
}

std::shared_ptr<SoundClip> SoundClip::LoadWav(const std::string& fullPath, std::string& error) {
  std::ifstream in(fullPath, std::ios::binary);
  if (!in) {
    error = fullPath + ": cannot open the file";
    return nullptr;
  }
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) {
    error = fullPath + ": read error";
    return nullptr;
  }
  std::string why;
  auto clip = FromWav(bytes, why);
  if (!clip) {
    error = fullPath + ": " + why;
    return nullptr;
  }
  clip->sourceFile = fullPath;
  // The stem has neither folder nor extension: "sounds/door.wav" is named "door".
  clip->name = std::filesystem::path(fullPath).stem().string();
  return clip;
}

std::vector<std::uint8_t> SoundClip::ToWav() const {
  const std::uint16_t ch = static_cast<std::uint16_t>(channels > 0 ? channels : 1);
  const std::uint32_t dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
  std::vector<std::uint8_t> out;
  out.reserve(44 + dataBytes);
  PutTag(out, "RIFF");
  // The RIFF size does not count its own tag and size field: 4 bytes for WAVE, 24 for the format
  // chunk and 8 for the data chunk's header make 36.
  Put32(out, 36 + dataBytes);
  PutTag(out, "WAVE");
  PutTag(out, "fmt ");
  Put32(out, 16);
  Put16(out, kFormatPcm);
  Put16(out, ch);
  Put32(out, static_cast<std::uint32_t>(sampleRate));
  Put32(out, static_cast<std::uint32_t>(sampleRate) * ch * 2);
  Put16(out, static_cast<std::uint16_t>(ch * 2));
  Put16(out, 16);
  PutTag(out, "data");
  Put32(out, dataBytes);
  for (std::int16_t s : samples) Put16(out, static_cast<std::uint16_t>(s));
  return out;
}

namespace {
// The flag exists for its initialiser, which registers the loader while the static objects of this
// unit are set up.
const bool kWavLoaderRegistered = [] {
  Resources::RegisterExtensionLoader(".wav", [](const std::string& fullPath, std::string& error) -> std::shared_ptr<Asset> {
    if (auto clip = SoundClip::LoadWav(fullPath, error)) return clip;
    // One damaged sound must not keep the park from loading: that sound stays silent. Clips are
    // cached like every asset, so each damaged file is named once.
    Log::Error("A damaged sound is switched off: " + error);
    // The clip returned next is not null but has no samples and a length of 0, so a null check on
    // it passes. The text has been logged, and clearing it keeps it from accompanying a successful
    // result.
    error.clear();
    return std::make_shared<SoundClip>();
  });
  return true;
}();
}  // namespace

}  // namespace engine
