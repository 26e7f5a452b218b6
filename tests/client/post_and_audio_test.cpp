// Pure parts of the post-processing pass and the SDL2_mixer backend.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>

#include "client/post_pass.hpp"
#include "client/sdl_audio_backend.hpp"
#include "engine/audio/sound_clip.hpp"

namespace {
using engine::Vec3;

Vec3 Apply(const glm::mat3& m, Vec3 c) { return m * c; }

TEST(GradingTest, NeutralSettingsLeaveColoursAlone) {
  glm::mat3 m = client::GradingMatrix(engine::BasicGradingSettings{}, engine::ChannelMixerSettings{});
  // These three colours are linearly independent, so a matrix that leaves all of them unchanged is
  // the identity and leaves every other colour unchanged too, within the tolerance.
  for (Vec3 c : {Vec3(1, 0, 0), Vec3(0.2f, 0.5f, 0.9f), Vec3(1, 1, 1)}) {
    Vec3 out = Apply(m, c);
    EXPECT_NEAR(out.r, c.r, 1e-3f);
    EXPECT_NEAR(out.g, c.g, 1e-3f);
    EXPECT_NEAR(out.b, c.b, 1e-3f);
  }
}

// Each block changes one setting from its default, so a shift in the result comes from that
// setting alone.
TEST(GradingTest, EachSettingMovesColoursTheWayItSays) {
  engine::BasicGradingSettings warm;
  warm.temperature = 60;
  // Grey enters with equal channels, so any difference between them afterwards was made by the
  // matrix.
  Vec3 w = Apply(client::GradingMatrix(warm, {}), Vec3(0.5f));
  EXPECT_GT(w.r, w.b) << "a warmer white balance turns grey toward orange";

  engine::BasicGradingSettings magenta;
  magenta.tint = 60;
  Vec3 t = Apply(client::GradingMatrix(magenta, {}), Vec3(0.5f));
  EXPECT_GT(t.r, t.g) << "a positive tint leans to magenta, a negative one to green";
  EXPECT_GT(t.b, t.g);

  engine::BasicGradingSettings bright;
  bright.postExposure = 1;
  // Exposure counts in powers of two: 0.25 * 2^1 = 0.5.
  EXPECT_NEAR(Apply(client::GradingMatrix(bright, {}), Vec3(0.25f)).g, 0.5f, 1e-3f) << "one stop doubles";

  engine::BasicGradingSettings hue;
  hue.hueShift = 120;
  Vec3 h = Apply(client::GradingMatrix(hue, {}), Vec3(1, 0, 0));
  EXPECT_NEAR(h.g, 1, 1e-3f) << "a third of the wheel turns red into green";
  EXPECT_NEAR(h.r, 0, 1e-3f);
  EXPECT_NEAR(Apply(client::GradingMatrix(hue, {}), Vec3(0.4f)).r, 0.4f, 1e-3f) << "grey keeps its hue";

  engine::ChannelMixerSettings swap;
  // Each mixer vector holds the weights of the input's red, green and blue for one output channel.
  // Red takes only the input's blue (0.2) and blue only its red (0.9), so the two trade places.
  swap.red = Vec3(0, 0, 1);
  swap.blue = Vec3(1, 0, 0);
  Vec3 s = Apply(client::GradingMatrix({}, swap), Vec3(0.9f, 0.1f, 0.2f));
  EXPECT_NEAR(s.r, 0.2f, 1e-3f);
  EXPECT_NEAR(s.b, 0.9f, 1e-3f);
}

TEST(SpatialStereoTest, DistanceFadesAndSidePans) {
  const Vec3 ear(0, 0, 0), right(1, 0, 0);
  struct Case {
    Vec3 at;
    float louder;  // > 0: right louder, < 0: left louder, 0: equal
    float gain;    // expected louder side
  };
  // Loudness falls in a straight line from 1 unit to 50: at 25.5 it is (50 - 25.5) / 49 = 0.5. The
  // gain is compared only in rows where `louder` is 0; the side rows compare one ear with the
  // other.
  const Case cases[] = {
      {{0, 0, 0.5f}, 0, 1.0f},      // ahead, inside the full-volume radius
      {{0, 0, 25.5f}, 0, 0.5f},     // halfway between 1 and 50 units
      {{0, 0, 60}, 0, 0.0f},        // beyond the audible range
      {{10, 0, 0}, 1, 0.0f},        // to the right
      {{-10, 0, 0}, -1, 0.0f},      // to the left
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "source at " << c.at.x << ", " << c.at.z);
    client::StereoGains g = client::SpatialStereo(ear, right, c.at, 1, 50, 1);
    if (c.louder == 0) {
      EXPECT_NEAR(g.left, g.right, 1e-4f);
      EXPECT_NEAR(g.left, c.gain, 1e-3f);
    } else if (c.louder > 0) {
      EXPECT_GT(g.right, g.left * 2);
      EXPECT_GT(g.left, 0) << "never silent in one ear";
    } else {
      EXPECT_GT(g.left, g.right * 2);
    }
  }
  // Half a unit away is inside the full-volume radius, so the 0.25 left over is the volume
  // argument alone.
  EXPECT_NEAR(client::SpatialStereo(ear, right, {0, 0, 0.5f}, 1, 50, 0.25f).left, 0.25f, 1e-4f) << "volume scales it";
}

std::shared_ptr<engine::SoundClip> Tone(double seconds) {
  auto clip = std::make_shared<engine::SoundClip>();
  clip->name = "tone";
  clip->sampleRate = 22050;
  clip->channels = 1;
  clip->sourceBits = 16;
  // The length in samples is seconds times rate: 2.0 s gives 44100 mono samples. The backend
  // test's time checks depend on this length.
  clip->samples.resize(static_cast<std::size_t>(seconds * clip->sampleRate));
  for (std::size_t i = 0; i < clip->samples.size(); ++i)
    clip->samples[i] = static_cast<std::int16_t>(8000 * std::sin(static_cast<double>(i) * 0.05));
  return clip;
}

TEST(SdlAudioBackendTest, OverlappingEffectsPlayOnChannelsOfTheirOwn) {
  // The dummy driver mixes without a sound card.
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  std::string error;
  auto audio = client::SdlAudioBackend::Open(error);
  if (!audio) GTEST_SKIP() << "SDL audio cannot open even its dummy driver: " << error;
  auto clip = Tone(2.0);
  engine::VoiceDesc d;
  d.clip = clip;
  engine::VoiceId a = audio->Play(d), b = audio->Play(d);
  d.loop = true;
  engine::VoiceId loop = audio->Play(d);
  // Id 0 means that no voice started, so the checks that follow would be pointless with it.
  ASSERT_NE(a, 0u);
  ASSERT_NE(b, 0u);
  EXPECT_NE(a, b);
  EXPECT_TRUE(audio->IsPlaying(a));
  EXPECT_TRUE(audio->IsPlaying(b));
  EXPECT_EQ(audio->PlayingCount(), 3);
  audio->Stop(a);
  EXPECT_FALSE(audio->IsPlaying(a));
  EXPECT_TRUE(audio->IsPlaying(b)) << "stopping one leaves the other";
  // Time moves by the seconds passed in, not by the wall clock, which is why the position can be
  // checked so tightly.
  audio->Tick(0.5);
  EXPECT_NEAR(audio->Time(b), 0.5, 1e-9);
  audio->Tick(2.0);
  // 0.5 + 2.0 = 2.5 seconds have passed; less one 2.0 second turn of the clip, that leaves 0.5.
  // The stopped voice reports 0 instead of its last position.
  EXPECT_NEAR(audio->Time(loop), 0.5, 1e-9) << "a loop's time wraps";
  EXPECT_EQ(audio->Time(a), 0.0);
  // Calls with ids that ended are ignored.
  audio->SetVolume(a, 0.5f);
  audio->Stop(a);
  EXPECT_EQ(audio->Play(engine::VoiceDesc{}), 0u) << "nothing to play without a clip";
}

}  // namespace
