/*
 * Checks animation parameters, WAV decoding and sound playback with generated data instead of
 * stored media files. WavWriter builds RIFF files byte by byte for the decoder, while MakeClip
 * skips decoding and gives the players silent clips of a chosen length. The playback tests share a
 * fixture: a player's call goes through the App's audio system to the silent backend, whose record
 * of plays and voice volumes is then read back. Tests move time on by running frames of 1/60 s, so
 * the end of a clip falls on a known frame.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "engine/anim/animation_controller.hpp"
#include "engine/audio/audio.hpp"
#include "engine/audio/audio_player.hpp"
#include "engine/audio/silent_audio_backend.hpp"
#include "engine/engine.hpp"

using namespace engine;

namespace {

// ---- animation parameters --------------------------------------------------------------------

TEST(AnimationControllerTest, ParametersReadBackAndUnknownNamesGiveDefaults) {
  AnimationController a;
  a.SetInteger("State", 1);
  a.SetFloat("Idle_Blend", 1.0f);
  a.SetBool("IsWalk", true);
  EXPECT_EQ(a.GetInteger("State"), 1);
  EXPECT_FLOAT_EQ(a.GetFloat("Idle_Blend"), 1.0f);
  EXPECT_TRUE(a.GetBool("IsWalk"));

  // A missing name reads as zero or false unless the caller passes its own default, which tells
  // "not set" apart from a stored zero.
  EXPECT_EQ(a.GetInteger("Missing"), 0);
  EXPECT_EQ(a.GetInteger("Missing", -1), -1);
  EXPECT_FLOAT_EQ(a.GetFloat("Missing", 0.25f), 0.25f);
  EXPECT_FALSE(a.GetBool("Missing"));
  // A name of another kind is not reinterpreted.
  EXPECT_FLOAT_EQ(a.GetFloat("State"), 0.0f);

  LogCapture log;
  a.SetFloat("State", 0.5f);  // the last writer decides the kind, with a warning
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "State"));
  EXPECT_FLOAT_EQ(a.GetFloat("State"), 0.5f);
  // The float replaced the integer instead of joining it, so the integer read falls back to -1 and
  // not to the old 1.
  EXPECT_EQ(a.GetInteger("State", -1), -1);
}

TEST(AnimationControllerTest, TriggerStaysSetUntilConsumedOnce) {
  AnimationController a;
  EXPECT_FALSE(a.ConsumeTrigger("Jump"));
  a.SetTrigger("Jump");
  a.SetTrigger("Jump");  // firing twice before the rig looks is still one trigger
  // Looking at a trigger leaves it set. Only the consume that follows clears it, which is why the
  // second consume fails.
  EXPECT_TRUE(a.IsTriggerSet("Jump"));
  EXPECT_TRUE(a.ConsumeTrigger("Jump"));
  EXPECT_FALSE(a.ConsumeTrigger("Jump"));

  a.SetTrigger("Wave");
  a.ResetTrigger("Wave");
  EXPECT_FALSE(a.ConsumeTrigger("Wave"));
  // A bool of the same name is not a trigger.
  a.SetBool("Flag", true);
  EXPECT_FALSE(a.ConsumeTrigger("Flag"));
  EXPECT_TRUE(a.GetBool("Flag"));
}

TEST(AnimationControllerTest, InstantiateCopiesParametersAndRigName) {
  App app;
  SceneObject* model = app.scene().CreateObject("Model");
  auto* a = model->AddComponent<AnimationController>();
  a->controllerName = "Visitor";
  a->speed = 1.5f;
  a->SetInteger("State", 1);
  a->SetTrigger("Cheer");
  auto* copy = app.scene().Instantiate(*model)->GetComponent<AnimationController>();
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->controllerName, "Visitor");
  EXPECT_FLOAT_EQ(copy->speed, 1.5f);
  EXPECT_EQ(copy->GetInteger("State"), 1);
  // The copy uses up its trigger first. If the two shared their state, the check on the original
  // below would fail.
  EXPECT_TRUE(copy->ConsumeTrigger("Cheer"));
  EXPECT_TRUE(a->IsTriggerSet("Cheer"));  // the original's trigger is its own
}

// ---- WAV parsing -----------------------------------------------------------------------------

struct WavWriter {
  std::vector<std::uint8_t> bytes;
  void Tag(const char* t) { bytes.insert(bytes.end(), t, t + 4); }
  // Low byte first, as RIFF needs: 8000 is 0x1F40 and is stored as 0x40, 0x1F. Bits above the
  // sixteenth are dropped.
  void U16(unsigned v) {
    bytes.push_back(static_cast<std::uint8_t>(v & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
  }
  void U32(unsigned v) {
    U16(v & 0xFFFF);
    U16(v >> 16);
  }
  // A RIFF file with one format chunk and one data chunk of `data`.
  static std::vector<std::uint8_t> Pcm(unsigned format, unsigned channels, unsigned rate, unsigned bits,
                                       const std::vector<std::uint8_t>& data) {
    WavWriter w;
    w.Tag("RIFF");
    w.U32(static_cast<unsigned>(4 + 8 + 16 + 8 + 8 + data.size()));
    w.Tag("WAVE");
    w.Tag("LIST");  // an unrelated chunk first, odd-sized so its pad byte is exercised
    w.U32(3);
    // The chunk declares 3 bytes but takes up 4. A reader that steps by the declared size alone
    // would land on the zero and miss the "fmt " tag.
    w.bytes.insert(w.bytes.end(), {'a', 'b', 'c', 0});
    w.Tag("fmt ");
    w.U32(16);
    w.U16(format);
    w.U16(channels);
    w.U32(rate);
    // Bytes per second, then bytes per frame: 16-bit stereo at 8000 Hz gives 32000 and 4.
    w.U32(rate * channels * bits / 8);
    w.U16(channels * bits / 8);
    w.U16(bits);
    w.Tag("data");
    w.U32(static_cast<unsigned>(data.size()));
    w.bytes.insert(w.bytes.end(), data.begin(), data.end());
    return w.bytes;
  }
};

TEST(SoundClipTest, DecodesSixteenBitStereoAndEightBitMono) {
  std::string err;
  // Two stereo frames: (1, -1), (32767, -32768).
  auto stereo = SoundClip::FromWav(WavWriter::Pcm(1, 2, 8000, 16, {0x01, 0x00, 0xFF, 0xFF, 0xFF, 0x7F, 0x00, 0x80}), err);
  ASSERT_NE(stereo, nullptr) << err;
  EXPECT_EQ(stereo->channels, 2);
  EXPECT_EQ(stereo->sampleRate, 8000);
  // Samples stay interleaved, left then right, and each pair of bytes is read low byte first as a
  // signed value: 0x00, 0x80 is -32768. The length counts frames, so these four samples last
  // 2/8000 s.
  EXPECT_EQ(stereo->samples, (std::vector<std::int16_t>{1, -1, 32767, -32768}));
  EXPECT_DOUBLE_EQ(stereo->length(), 2.0 / 8000.0);

  // 8-bit samples are unsigned around 128.
  auto mono = SoundClip::FromWav(WavWriter::Pcm(1, 1, 4, 8, {128, 255, 0, 129}), err);
  ASSERT_NE(mono, nullptr) << err;
  EXPECT_EQ(mono->sourceBits, 8);
  // Each byte becomes (b - 128) * 256, which fills the 16-bit range: 128 gives 0, 255 gives 32512
  // and 0 gives -32768.
  EXPECT_EQ(mono->samples, (std::vector<std::int16_t>{0, 127 * 256, -128 * 256, 256}));
  EXPECT_DOUBLE_EQ(mono->length(), 1.0);
}

TEST(SoundClipTest, MalformedFilesFailWithAReason) {
  auto good = WavWriter::Pcm(1, 1, 8000, 16, {0, 0, 0, 0});
  auto truncated = good;
  truncated.resize(truncated.size() - 1);  // the data chunk now claims a byte that is not there
  // Cuts off the 8-byte header of the data chunk and its 4 bytes of samples, so the file ends
  // right after the format chunk.
  auto noData = std::vector<std::uint8_t>(good.begin(), good.end() - 12);
  noData[4] = 0;  // sizes in the header do not matter to the reader
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    const char* reason;
  } cases[] = {
      {"empty", {}, "RIFF"},
      {"not riff", std::vector<std::uint8_t>(40, 'x'), "RIFF"},
      {"compressed", WavWriter::Pcm(3, 1, 8000, 16, {0, 0}), "PCM"},
      {"24-bit", WavWriter::Pcm(1, 1, 8000, 24, {0, 0, 0}), "bit"},
      {"surround", WavWriter::Pcm(1, 6, 8000, 16, std::vector<std::uint8_t>(12)), "stereo"},
      {"zero rate", WavWriter::Pcm(1, 1, 0, 16, {0, 0}), "sample rate"},
      {"truncated data", truncated, "past the end"},
      {"no data chunk", noData, "no data"},
  };
  // Every case must give null and a message containing its reason, so a file refused on other
  // grounds fails the test too. The error string is new in each round and cannot carry over an
  // earlier message.
  for (const auto& c : cases) {
    std::string err;
    EXPECT_EQ(SoundClip::FromWav(c.bytes, err), nullptr) << c.name;
    EXPECT_NE(err.find(c.reason), std::string::npos) << c.name << ": " << err;
  }
}

TEST(SoundClipTest, LoadsAFileAndNamesItAfterTheFile) {
  // The process id keeps test runs going on at the same time out of each other's directory.
  auto dir = std::filesystem::temp_directory_path() / ("jp_wav_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  auto file = dir / "coin.wav";
  {
    auto bytes = WavWriter::Pcm(1, 1, 100, 16, std::vector<std::uint8_t>(100));  // 50 frames
    // The stream is a temporary, closed at the end of this statement, so the whole file is on disk
    // before LoadWav opens it.
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  std::string err;
  auto clip = SoundClip::LoadWav(file.string(), err);
  ASSERT_NE(clip, nullptr) << err;
  EXPECT_EQ(clip->name, "coin");
  EXPECT_DOUBLE_EQ(clip->length(), 0.5);
  EXPECT_EQ(SoundClip::LoadWav((dir / "missing.wav").string(), err), nullptr);
  EXPECT_NE(err.find("missing.wav"), std::string::npos);
  std::filesystem::remove_all(dir);
}

// ---- players on the silent backend ----------------------------------------------------------

std::shared_ptr<SoundClip> MakeClip(const std::string& name, double seconds) {
  // At 1000 Hz mono one sample is one millisecond, so 0.5 s becomes 500 zero samples.
  auto c = std::make_shared<SoundClip>();
  c->name = name;
  c->sampleRate = 1000;
  c->channels = 1;
  c->samples.assign(static_cast<std::size_t>(seconds * 1000), 0);
  return c;
}

// The App must be declared before the reference, whose initializer uses it. The reference names
// the backend the App started with, so a test that replaces the backend has to ask the audio
// system for the new one.
struct AudioPlayerTest : ::testing::Test {
  App app;
  SilentAudioBackend& silent = *app.audio().silentBackend();
  AudioPlayer* NewPlayer(const std::string& name) { return app.scene().CreateObject(name)->AddComponent<AudioPlayer>(); }
};

TEST_F(AudioPlayerTest, ClipStopsAfterItsLengthAndALoopContinues) {
  AudioPlayer* sfx = NewPlayer("Sfx");
  sfx->clip = MakeClip("click", 0.5);
  sfx->Play();
  app.RunFrames(29);
  EXPECT_TRUE(sfx->isPlaying());
  EXPECT_NEAR(sfx->time(), 29.0 / 60.0, 1e-5);
  app.RunFrames(1);  // 30 frames of 1/60 s: exactly the clip's length
  EXPECT_FALSE(sfx->isPlaying());
  EXPECT_EQ(sfx->time(), 0.0);

  AudioPlayer* music = NewPlayer("Music");
  music->clip = MakeClip("theme", 0.5);
  music->loop = true;
  music->Play();
  app.RunFrames(75);  // 1.25 s
  EXPECT_TRUE(music->isPlaying());
  // 1.25 s is two full rounds of the 0.5 s clip plus 0.25 s: the time wraps at the loop point and
  // does not add up.
  EXPECT_NEAR(music->time(), 0.25, 1e-4);
  music->Stop();
  EXPECT_FALSE(music->isPlaying());
}

TEST_F(AudioPlayerTest, OneShotsOverlapAndAreRecorded) {
  AudioPlayer* sfx = NewPlayer("Sfx");
  sfx->volume = 0.8f;
  sfx->spatial = true;
  sfx->transform()->SetPosition(Vec3(3, 0, 4));
  auto coin = MakeClip("coin", 0.5);
  // The scale multiplies the player's volume, 0.8 * 0.5 = 0.4. Without a scale the player's 0.8 is
  // used as it is.
  sfx->PlayOneShot(coin, 0.5f);
  app.RunFrames(6);  // 0.1 s later the first is still playing
  sfx->PlayOneShot(coin);
  EXPECT_EQ(silent.PlayingCount(), 2u);
  EXPECT_FALSE(sfx->isPlaying());  // one-shots are not the main voice

  ASSERT_EQ(silent.Plays().size(), 2u);
  const auto& first = silent.Plays()[0];
  EXPECT_EQ(first.clipName, "coin");
  EXPECT_FLOAT_EQ(first.volume, 0.4f);
  EXPECT_FALSE(first.loop);
  EXPECT_TRUE(first.spatial);
  EXPECT_EQ(first.position, Vec3(3, 0, 4));
  EXPECT_NEAR(silent.Plays()[1].time - first.time, 0.1, 1e-5);
  EXPECT_FLOAT_EQ(silent.Plays()[1].volume, 0.8f);

  app.RunFrames(24);  // the first ends at 0.5 s, the second 0.1 s later
  EXPECT_EQ(silent.PlayingCount(), 1u);
  app.RunFrames(6);
  EXPECT_EQ(silent.PlayingCount(), 0u);
}

// Hours of headless play make hundreds of thousands of sounds: the record keeps the latest.
TEST_F(AudioPlayerTest, PlayRecordKeepsTheLatestPlaysWithinItsBound) {
  AudioPlayer* sfx = NewPlayer("Sfx");
  auto coin = MakeClip("coin", 0.01);
  auto last = MakeClip("last", 0.01);
  // More than three times the bound, so old entries must be dropped repeatedly, and the odd 7
  // keeps the total off a multiple of it.
  const std::size_t plays = SilentAudioBackend::kPlayHistory * 3 + 7;
  for (std::size_t i = 0; i + 1 < plays; ++i) sfx->PlayOneShot(coin);
  sfx->PlayOneShot(last);
  ASSERT_LE(silent.Plays().size(), SilentAudioBackend::kPlayHistory);
  // The lower limit is only half the bound, which leaves the backend free to drop old entries in
  // blocks instead of one for each play.
  EXPECT_GE(silent.Plays().size(), SilentAudioBackend::kPlayHistory / 2);
  EXPECT_EQ(silent.Plays().back().clipName, "last");
  EXPECT_EQ(silent.Plays().back().id, silent.Plays().front().id + silent.Plays().size() - 1);  // none skipped
}

TEST_F(AudioPlayerTest, MuteSilencesWithoutStoppingAndDisableStops) {
  AudioPlayer* music = NewPlayer("Music");
  music->clip = MakeClip("theme", 2.0);
  music->volume = 0.6f;
  music->Play();
  auto voice = silent.Plays().back().id;
  music->mute = true;  // a field write reaches the voice at late frame
  app.Frame();
  EXPECT_TRUE(music->isPlaying());
  EXPECT_FLOAT_EQ(silent.VolumeOf(voice), 0.0f);
  // Unlike the field write above, the setter reaches the voice at once: no frame runs before the
  // volume is read. Deactivating the object below also takes effect without a frame.
  music->SetMute(false);
  EXPECT_FLOAT_EQ(silent.VolumeOf(voice), 0.6f);
  music->sceneObject()->SetActive(false);
  EXPECT_EQ(silent.PlayingCount(), 0u);
}

TEST_F(AudioPlayerTest, InstantiatedCopyKeepsItsSettingsAndPlaysOnItsOwn) {
  AudioPlayer* sfx = NewPlayer("Sfx");
  sfx->clip = MakeClip("getObject", 0.5);
  sfx->volume = 0.3f;
  sfx->mute = true;
  sfx->spatial = true;
  sfx->Play();
  SceneObject* copyObj = app.scene().Instantiate(*sfx->sceneObject(), Vec3(5, 0, 0), QuatIdentity());
  auto* copy = copyObj->GetComponent<AudioPlayer>();
  ASSERT_NE(copy, nullptr);
  // The two players share one clip through the same pointer; the sample data is not duplicated.
  EXPECT_EQ(copy->clip, sfx->clip);
  EXPECT_FLOAT_EQ(copy->volume, 0.3f);
  EXPECT_TRUE(copy->mute);
  EXPECT_TRUE(copy->spatial);
  EXPECT_FALSE(copy->isPlaying());  // the voice belongs to the original

  copy->Play();
  ASSERT_EQ(silent.Plays().size(), 2u);
  EXPECT_EQ(silent.Plays()[1].position, Vec3(5, 0, 0));
  EXPECT_FLOAT_EQ(silent.Plays()[1].volume, 0.0f);  // a muted template gives muted copies
  // Destroying the copy ends its voice right away and leaves the original's voice playing.
  app.scene().Destroy(copyObj);
  EXPECT_TRUE(sfx->isPlaying());
  EXPECT_EQ(silent.PlayingCount(), 1u);
}

TEST_F(AudioPlayerTest, PlayWithoutAClipOrOutsideTheSceneDoesNothing) {
  LogCapture log;
  AudioPlayer* p = NewPlayer("Empty");
  p->Play();
  // Never added to a scene object. It does have a clip, so the missing scene is the only reason
  // left for Play to do nothing.
  AudioPlayer detached;
  detached.clip = MakeClip("x", 1);
  detached.Play();
  EXPECT_TRUE(silent.Plays().empty());
  // One warning for each refused Play. The log writes a repeated text only once, so the two
  // messages must differ for the count to reach 2.
  EXPECT_EQ(log.Count(LogLevel::Warning), 2u);
}

TEST_F(AudioPlayerTest, ReplacedBackendEndsTheOldVoices) {
  AudioPlayer* music = NewPlayer("Music");
  music->clip = MakeClip("theme", 2.0);
  music->Play();
  // Set before the swap to show that the listener's position is handed on to the new backend.
  app.audio().SetListener(Vec3(1, 2, 3));
  app.audio().SetBackend(nullptr);  // a fresh silent backend
  EXPECT_FALSE(music->isPlaying());
  ASSERT_NE(app.audio().silentBackend(), nullptr);
  EXPECT_EQ(app.audio().silentBackend()->listener(), Vec3(1, 2, 3));
  music->Play();
  EXPECT_TRUE(music->isPlaying());
}

TEST(AudioSystemTest, SpatialGainFadesBetweenMinAndMaxDistance) {
  // Full gain up to the minimum distance, none from the maximum on. Halfway, at 5.5, it is (10 -
  // 5.5) / (10 - 1) = 0.5.
  struct {
    float d, expect;
  } cases[] = {{0, 1}, {1, 1}, {5.5f, 0.5f}, {10, 0}, {20, 0}};
  for (auto c : cases) EXPECT_FLOAT_EQ(AudioSystem::SpatialGain(c.d, 1, 10), c.expect) << c.d;
}

}  // namespace

// A muted stretch (the park playing faster than real time) plays nothing audible, and the voices
// that outlive it, such as looping music, come back at their own volume.
TEST_F(AudioPlayerTest, MutedVoicesAreSilentAndLoopsGetTheirVolumeBack) {
  // Muted before anything plays, so voices that start during the mute must be silent as well, not
  // just those already running.
  app.audio().SetMuted(true);
  AudioPlayer* music = NewPlayer("Music");
  music->clip = MakeClip("music", 2.0);
  music->loop = true;
  music->volume = 0.8f;
  music->Play();
  AudioPlayer* sfx = NewPlayer("Sfx");
  sfx->clip = MakeClip("click", 0.2);
  sfx->Play();
  ASSERT_EQ(silent.Plays().size(), 2u);
  for (const auto& p : silent.Plays()) EXPECT_EQ(silent.VolumeOf(p.id), 0.0f);
  // Half a second passes, longer than the 0.2 s click: clips run on and end while muted, and
  // unmuting does not bring them back. The music was played first, so it is entry 0 below.
  app.RunFrames(30);  // the click ends while muted
  app.audio().SetMuted(false);
  EXPECT_FLOAT_EQ(silent.VolumeOf(silent.Plays()[0].id), 0.8f);
  EXPECT_EQ(silent.PlayingCount(), 1u);
}
