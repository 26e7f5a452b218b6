#pragma once
// Particles: bursts and emitters of small camera-facing quads, described in content.
//
//   { "type": "ParticleSystem", "burstOnStart": true, "seed": 3,
//     "effect": { "type": "ParticleEffect", "count": 40, "life": 1.2, "speed": 5, "spread": 35,
//                 "gravity": 9, "colors": [{"time": 0, "color": "#ffffff"}, ...],
//                 "sizes": [{"time": 0, "size": 0.2}, {"time": 1, "size": 0}] } }
//
// Particles exist only for the picture. A burst is recorded in a few bytes; its particles are
// made and moved when a renderer simulates the system, so headless runs never pay for them
// and a burst the camera never saw costs nothing. The pool is sized once from the effect.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/reflect/asset.hpp"
#include "engine/scene/component.hpp"

namespace engine {

class Scene;

struct ParticleColorKey {
  float time = 0;  // share of the particle's life, 0..1
  Color color{1, 1, 1, 1};
  void Describe(Fields& f) {
    f("time", time);
    f("color", color);
  }
};

struct ParticleSizeKey {
  float time = 0;  // share of the particle's life, 0..1
  float size = 0.1f;  // edge of the quad, metres
  void Describe(Fields& f) {
    f("time", time);
    f("size", size);
  }
};

// What one burst or emitter looks like. Shared by every system that names it.
class ParticleEffect : public Asset {
  JP_ASSET(ParticleEffect)
 public:
  // The most particles one system keeps alive at once (its pool).
  static constexpr int kMaxPool = 4096;

  int count = 16;          // particles per burst
  float life = 1.0f;       // seconds each lives
  float lifeJitter = 0;    // share of `life` by which a particle may die sooner, 0..1
  float speed = 2.0f;      // metres per second at birth
  float speedJitter = 0;   // share of `speed` by which a particle may start slower, 0..1
  float spread = 30.0f;    // degrees between `direction` and the widest start direction, 0..180
  Vec3 direction{0, 1, 0};
  float gravity = 0;       // metres per second squared, pulling down
  float drag = 0;          // share of the velocity lost per second
  float radius = 0;        // particles start anywhere within this sphere around the origin
  float rate = 0;          // particles per second while emitting; 0: bursts only
  float spin = 0;          // most degrees per second a quad turns about the view axis
  bool additive = false;   // light that adds up (sparkles) instead of covering (confetti)
  bool round = true;       // soft discs; false gives square flakes
  int maxParticles = 256;
  // Colour over life, multiplied by the particle's tint; none: white.
  std::vector<ParticleColorKey> colors;
  // Size over life; none: 0.1 m throughout.
  std::vector<ParticleSizeKey> sizes;
  // Each particle takes one of these at birth (confetti colours); none: white.
  std::vector<Color> tints;

  void Describe(Fields& f) override;
  bool OnLoaded(std::string& err) override { return Validate(err); }
  // False with a message naming the first value out of range.
  bool Validate(std::string& err) const;

  // Interpolated between the keys (held flat before the first and after the last).
  Color ColorAt(float lifeShare) const;
  float SizeAt(float lifeShare) const;
  int PoolSize() const;
};

struct Particle {
  Vec3 position{0};
  Vec3 velocity{0};
  Color tint{1, 1, 1, 1};
  float age = 0;
  float life = 1;
  float angle = 0;  // degrees about the view axis
  float spin = 0;   // degrees per second
};

class ParticleSystem : public Component {
  JP_COMPONENT(ParticleSystem)
 public:
  std::shared_ptr<ParticleEffect> effect;
  // A burst at the object when it starts (a one-shot effect template).
  bool burstOnStart = false;
  // Whether an effect with a rate emits now.
  bool emitting = false;
  // An emitter emits only while its object moves at least this fast, metres per second
  // (dust that stays on the ground while a walker stands).
  float minSpeed = 0;
  // The same seed gives the same particles for the same bursts.
  std::uint64_t seed = 1;

  void Describe(Fields& f) override;
  void OnStart() override;
  void OnEnabled() override;
  void OnDisabled() override;

  // `count` particles (< 0: the effect's count) at the object's position, or at `at`.
  void Burst(int count = -1);
  void BurstAt(const Vec3& at, int count = -1);

  // Makes the particles of the bursts recorded since the last call, emits, moves every particle
  // by `dt` seconds and retires those past their life. The renderer calls it once a frame.
  void Simulate(float dt);
  const std::vector<Particle>& particles() const { return pool_; }
  // Bursts recorded and not yet made into particles.
  int pendingBursts() const { return pendingCount_; }

  // The enabled systems of `scene`, in scene order.
  static std::vector<ParticleSystem*> InScene(const Scene& scene);

 private:
  struct PendingBurst {
    Vec3 at{0};
    int count = 0;
    double time = 0;
  };
  // Bursts in one frame beyond this many replace the oldest: nobody tells twenty apart.
  static constexpr int kPendingMax = 8;
  void Spawn(const Vec3& at, float age);
  float Next();  // uniform in [0, 1)

  std::vector<Particle> pool_;
  std::array<PendingBurst, kPendingMax> pending_{};
  int pendingCount_ = 0;
  int pendingNext_ = 0;
  std::uint64_t state_ = 0;
  bool seeded_ = false;
  float emitCarry_ = 0;
  Vec3 lastAt_{0};
  bool hasLastAt_ = false;
  double simulatedAt_ = 0;
};

}  // namespace engine
