/*
 * Checks how particle bursts are recorded, simulated and retired, and how effect descriptions are
 * read from JSON. The simulation tests build an effect in code, attach it to a new object and then
 * drive two clocks by hand: app frames let game time pass without drawing, while Simulate stands
 * in for a renderer asking for particles. Bursts wait in a pending list until that call, so the
 * order of bursts, frames and Simulate calls decides what each test sees. The content tests go
 * through Resources instead, and compare the error text for bad fields.
 */
#include "engine/render/particles.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine.hpp"

using namespace engine;

namespace {

// Gravity of 9 takes only 9/60 = 0.15 off a speed of 3 in one sixtieth of a second, so particles
// are still rising after the first step.
std::shared_ptr<ParticleEffect> Effect(int count, float life) {
  auto e = std::make_shared<ParticleEffect>();
  e->count = count;
  e->life = life;
  e->speed = 3;
  e->spread = 40;
  e->gravity = 9;
  return e;
}

// GoogleTest builds a new fixture for each test, so no scene object or pending burst carries over
// from one test to the next.
struct ParticlesTest : ::testing::Test {
  App app;
  // A renderer is attached: frames become pictures.
  ParticlesTest() { app.onRender = [] {}; }
  ParticleSystem* System(std::shared_ptr<ParticleEffect> effect, std::uint64_t seed = 1, const Vec3& at = Vec3(0)) {
    SceneObject* obj = app.scene().CreateObject("Fx");
    obj->transform().SetPosition(at);
    auto* s = obj->AddComponent<ParticleSystem>();
    s->effect = std::move(effect);
    s->seed = seed;
    return s;
  }
};

TEST_F(ParticlesTest, BurstsAreRecordedAndMadeWhenSimulatedThenRetiredAtTheEndOfTheirLife) {
  ParticleSystem* s = System(Effect(12, 0.5f));
  s->Burst();
  s->BurstAt(Vec3(4, 0, 0), 5);
  // Nothing is made before a renderer asks for it.
  EXPECT_EQ(s->pendingBursts(), 2);
  EXPECT_TRUE(s->particles().empty());
  s->Simulate(1.0f / 60);
  EXPECT_EQ(s->particles().size(), 17u);
  EXPECT_EQ(s->pendingBursts(), 0);
  // Every particle starts inside the cone above its origin and falls once airborne.
  for (const Particle& p : s->particles()) EXPECT_GT(p.velocity.y, 0.0f);
  // With the call above this makes 30 steps, 30/60 = 0.5 s, which is the whole life, and nothing
  // may be gone yet. The 2/60 that follow pass it.
  for (int i = 0; i < 29; ++i) s->Simulate(1.0f / 60);
  EXPECT_EQ(s->particles().size(), 17u);
  s->Simulate(2.0f / 60);
  EXPECT_TRUE(s->particles().empty());
}

TEST_F(ParticlesTest, ABurstSeenLateIsAgedAndOneOlderThanItsLifeIsNeverMade) {
  ParticleSystem* s = System(Effect(4, 0.5f));
  s->Burst();
  app.RunFrames(15);  // a quarter of a second nobody drew
  // A step of zero takes up the recorded burst without adding time, so the age comes from the 15
  // frames alone: 15/60 = 0.25 s.
  s->Simulate(0);
  ASSERT_EQ(s->particles().size(), 4u);
  for (const Particle& p : s->particles()) EXPECT_NEAR(p.age, 0.25f, 1e-3f);
  // Clears the first four particles, so the empty pool at the end speaks for the second burst
  // only. Its 40 frames are about 0.67 s, past the life of 0.5 s.
  s->Simulate(1.0f);
  s->Burst();
  app.RunFrames(40);
  s->Simulate(0);
  EXPECT_TRUE(s->particles().empty());
}

TEST_F(ParticlesTest, ColourAndSizeFollowTheirKeysOverLife) {
  ParticleEffect e;
  e.colors = {{0.0f, Color{1, 0, 0, 1}}, {0.5f, Color{0, 1, 0, 1}}, {1.0f, Color{0, 0, 1, 0}}};
  e.sizes = {{0.25f, 0.2f}, {0.75f, 0.6f}};
  struct Case {
    float t;
    Color color;
    float size;
  };
  // Values between keys are blended linearly. At 0.25 the colour is halfway from red at 0 to green
  // at 0.5, and at 0.5 the size is halfway from 0.2 to 0.6, which is 0.4.
  const Case cases[] = {
      {0.0f, {1, 0, 0, 1}, 0.2f},          // before the first size key: held
      {0.25f, {0.5f, 0.5f, 0, 1}, 0.2f},
      {0.5f, {0, 1, 0, 1}, 0.4f},
      {0.75f, {0, 0.5f, 0.5f, 0.5f}, 0.6f},
      {1.0f, {0, 0, 1, 0}, 0.6f},          // after the last size key: held
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.t);
    const Color got = e.ColorAt(c.t);
    EXPECT_NEAR(got.r, c.color.r, 1e-5f);
    EXPECT_NEAR(got.g, c.color.g, 1e-5f);
    EXPECT_NEAR(got.b, c.color.b, 1e-5f);
    EXPECT_NEAR(got.a, c.color.a, 1e-5f);
    EXPECT_NEAR(e.SizeAt(c.t), c.size, 1e-5f);
  }
  ParticleEffect plain;
  EXPECT_NEAR(plain.SizeAt(0.5f), 0.1f, 1e-6f);
  EXPECT_EQ(plain.ColorAt(0.5f).a, 1.0f);
}

TEST_F(ParticlesTest, TheSameSeedGivesTheSameParticlesAndLeavesTheGameRandomSourceAlone) {
  auto effect = Effect(20, 2.0f);
  effect->radius = 0.5f;
  effect->tints = {Color{1, 0, 0, 1}, Color{0, 1, 0, 1}, Color{0, 0, 1, 1}};
  auto run = [&](std::uint64_t seed) {
    ParticleSystem* s = System(effect, seed);
    s->Burst();
    s->Burst(7);
    for (int i = 0; i < 10; ++i) s->Simulate(1.0f / 60);
    return s->particles();
  };
  // Notes the first draw after seeding, then seeds again. If any of the three runs drew from the
  // shared source, the next draw would no longer match.
  Random::Seed(5);
  const std::uint64_t before = Random::NextBits();
  Random::Seed(5);
  const std::vector<Particle> a = run(3), b = run(3), c = run(4);
  EXPECT_EQ(Random::NextBits(), before);
  ASSERT_EQ(a.size(), 27u);
  ASSERT_EQ(b.size(), a.size());
  bool differs = false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(a[i].position, b[i].position);
    EXPECT_EQ(a[i].velocity, b[i].velocity);
    // The weights turn red, green and blue into 1, 2 and 4, so one number tells the three tints
    // apart.
    EXPECT_EQ(a[i].tint.r + 2 * a[i].tint.g + 4 * a[i].tint.b, b[i].tint.r + 2 * b[i].tint.g + 4 * b[i].tint.b);
    differs = differs || a[i].position != c[i].position;
  }
  EXPECT_TRUE(differs);
}

TEST_F(ParticlesTest, ThePoolAndThePendingBurstsStayWithinTheirBounds) {
  auto effect = Effect(50, 5.0f);
  effect->maxParticles = 64;
  effect->rate = 1000;
  ParticleSystem* s = System(effect);
  // Until a renderer simulates them, bursts are only recorded, and only the latest few.
  for (int i = 0; i < 100; ++i) s->Burst();
  app.RunFrames(2);
  EXPECT_EQ(s->pendingBursts(), 8);
  EXPECT_TRUE(s->particles().empty());
  // The eight bursts kept ask for 8 * 50 = 400 particles, and the pool stops at 64.
  s->Simulate(1.0f / 60);
  EXPECT_EQ(s->particles().size(), 64u);
  // Taken once the pool is full; the same capacity at the end shows that emitting and bursting
  // under long steps did not make the storage grow.
  const std::size_t capacity = s->particles().capacity();
  s->emitting = true;
  s->Burst();
  for (int i = 0; i < 5; ++i) s->Simulate(10.0f);  // frames far longer than any real one
  EXPECT_LE(s->particles().size(), 64u);
  EXPECT_EQ(s->particles().capacity(), capacity);
}

TEST_F(ParticlesTest, AnEmitterWithAMinimumSpeedEmitsOnlyWhileItsObjectMoves) {
  auto effect = Effect(1, 1.0f);
  effect->rate = 30;
  ParticleSystem* s = System(effect);
  s->emitting = true;
  s->minSpeed = 2;
  for (int i = 0; i < 30; ++i) s->Simulate(1.0f / 60);
  EXPECT_TRUE(s->particles().empty());
  // Each step moves the object 0.1 in 1/60 s, above the minimum speed of 2. Half a second at a
  // rate of 30 gives 15 particles, and none retire because the life is 1 s; the tolerance of one
  // allows for the first move and rounding.
  for (int i = 0; i < 30; ++i) {
    s->transform()->SetPosition(Vec3(0.1f * static_cast<float>(i + 1), 0, 0));  // 6 m/s
    s->Simulate(1.0f / 60);
  }
  EXPECT_NEAR(static_cast<float>(s->particles().size()), 15.0f, 1.0f);
}

TEST(ParticleEffectContent, BadValuesAreRefusedWithTheFieldNamed) {
  namespace fs = std::filesystem;
  const fs::path root = fs::path(::testing::TempDir()) / "jp_particle_content";
  fs::remove_all(root);
  fs::create_directories(root / "effects");
  AppOptions options;
  options.contentDir = root.string();
  App app(options);
  struct Case {
    const char* fields;
    const char* message;
  };
  const Case cases[] = {
      {R"("count": -1)", "count must lie within 0..4096"},
      {R"("life": 0)", "life must be above 0 seconds"},
      {R"("spread": 200)", "spread must lie within 0..180"},
      {R"("speed": -2)", "speed must not be negative"},
      {R"("direction": [0, 0, 0])", "direction must be a non-zero vector"},
      {R"("maxParticles": 0)", "maxParticles must lie within 1..4096"},
      {R"("rate": -5)", "rate must not be negative"},
      {R"("colors": [{"time": 0.8, "color": "#ffffff"}, {"time": 0.2, "color": "#ffffff"}])", "colors must be in time order"},
      {R"("sizes": [{"time": 1.5, "size": 1}])", "sizes[0].time must lie within 0..1"},
      {R"("sizes": [{"time": 0.5, "size": -1}])", "sizes[0].size must not be negative"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fields);
    const std::string path = "effects/bad" + std::to_string(n++) + ".json";
    // The unnamed stream closes at the end of this statement, so the file is complete before Load
    // opens it.
    std::ofstream(root / path) << R"({"type": "ParticleEffect", )" << c.fields << "}";
    LogCapture log;
    std::string error;
    EXPECT_FALSE(Resources::Load<ParticleEffect>(path, &error));
    EXPECT_NE(error.find(path), std::string::npos) << error;
    EXPECT_NE(error.find(std::string("ParticleEffect: ") + c.message), std::string::npos) << error;
  }
  // Fields left out, such as life and speed, must not make the load fail.
  std::ofstream(root / "effects/good.json") << R"({"type": "ParticleEffect", "count": 3, "rate": 4,
      "colors": [{"time": 0, "color": "#ff0000"}, {"time": 1, "color": "#0000ff00"}]})";
  std::string error;
  auto good = Resources::Load<ParticleEffect>("effects/good.json", &error);
  ASSERT_TRUE(good) << error;
  EXPECT_EQ(good->count, 3);
  EXPECT_EQ(good->colors.size(), 2u);
  fs::remove_all(root);
}

// Every effect the park ships loads.
TEST(ParticleEffectContent, TheShippedEffectsLoad) {
  AppOptions options;
  options.contentDir = JP_CONTENT_DIR;  // the folder stays with the process once another test set it
  App app(options);
  for (const char* path : {"effects/confetti.json", "effects/money_sparkle.json", "effects/hire_puff.json", "effects/foot_dust.json",
                           "effects/walker_dust.json"}) {
    std::string error;
    EXPECT_TRUE(Resources::Load<ParticleEffect>(path, &error)) << path << ": " << error;
  }
}

}  // namespace
