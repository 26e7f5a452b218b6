/*
 * Turns recorded bursts and a steady emission rate into moving particles. BurstAt only fills a
 * slot in a small ring; Simulate later moves and retires the living particles, then makes new ones
 * from the ring and from the emission carry through Spawn, which draws its random numbers from
 * Next. The effect supplies the numbers and is checked by Validate on loading; the key lookup
 * behind ColorAt and SizeAt relies on the time order checked there.
 */
#include "engine/render/particles.hpp"

#include <algorithm>
#include <cmath>

#include "engine/app/app.hpp"
#include "engine/app/time.hpp"
#include "engine/reflect/registry.hpp"
#include "engine/scene/enabled_list.hpp"
#include "engine/scene/transform.hpp"

namespace engine {

JP_REGISTER_ASSET(ParticleEffect);
JP_REGISTER_COMPONENT(ParticleSystem);

void ParticleEffect::Describe(Fields& f) {
  f("count", count);
  f("life", life);
  f("lifeJitter", lifeJitter);
  f("speed", speed);
  f("speedJitter", speedJitter);
  f("spread", spread);
  f("direction", direction);
  f("gravity", gravity);
  f("drag", drag);
  f("radius", radius);
  f("rate", rate);
  f("spin", spin);
  f("additive", additive);
  f("round", round);
  f("maxParticles", maxParticles);
  f("colors", colors);
  f("sizes", sizes);
  f("tints", tints);
}

namespace {

bool Fail(std::string& err, const std::string& message) {
  err = "ParticleEffect: " + message;
  return false;
}

bool Finite(float v) { return std::isfinite(v); }

// An empty list passes, and so do equal times: 0, 0.5, 0.5, 1 is accepted and makes a hard step,
// while 0.5, 0.2 fails at key 1.
template <class Key>
bool KeysInOrder(const std::vector<Key>& keys, const char* name, std::string& err) {
  float last = 0;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const float t = keys[i].time;
    if (!Finite(t) || t < 0 || t > 1) return Fail(err, std::string(name) + "[" + std::to_string(i) + "].time must lie within 0..1");
    if (i > 0 && t < last) return Fail(err, std::string(name) + " must be in time order (key " + std::to_string(i) + " comes before the one above it)");
    last = t;
  }
  return true;
}

// Finds the first key not earlier than t and mixes it with the one before, so the keys must be in
// time order. With keys at 0 and 0.5, t = 0.125 gives u = 0.25.
template <class Key, class Value, class Mix>
Value Sample(const std::vector<Key>& keys, float t, Value fallback, Value Key::*member, Mix mix) {
  if (keys.empty()) return fallback;
  if (t <= keys.front().time) return keys.front().*member;
  for (std::size_t i = 1; i < keys.size(); ++i) {
    if (t > keys[i].time) continue;
    const float span = keys[i].time - keys[i - 1].time;
    // For ordered keys t lies past the previous key here, so the span is above zero; the guard
    // keeps any other input from dividing by zero.
    const float u = span > 0 ? (t - keys[i - 1].time) / span : 1.0f;
    return mix(keys[i - 1].*member, keys[i].*member, u);
  }
  return keys.back().*member;
}

Color MixColor(const Color& a, const Color& b, float u) {
  return Color{a.r + (b.r - a.r) * u, a.g + (b.g - a.g) * u, a.b + (b.b - a.b) * u, a.a + (b.a - a.a) * u};
}

}  // namespace

// Stops at the first bad value and writes err only then. Finite goes first in the float checks
// because every ordered comparison with NaN is false, which would let it through.
bool ParticleEffect::Validate(std::string& err) const {
  if (count < 0 || count > kMaxPool) return Fail(err, "count must lie within 0.." + std::to_string(kMaxPool) + ", got " + std::to_string(count));
  if (!Finite(life) || life <= 0) return Fail(err, "life must be above 0 seconds");
  if (!Finite(lifeJitter) || lifeJitter < 0 || lifeJitter > 1) return Fail(err, "lifeJitter must lie within 0..1");
  if (!Finite(speed) || speed < 0) return Fail(err, "speed must not be negative");
  if (!Finite(speedJitter) || speedJitter < 0 || speedJitter > 1) return Fail(err, "speedJitter must lie within 0..1");
  if (!Finite(spread) || spread < 0 || spread > 180) return Fail(err, "spread must lie within 0..180 degrees");
  // Spawn normalises this vector; a zero length would turn every velocity into NaN.
  if (!Finite(direction.x) || !Finite(direction.y) || !Finite(direction.z) || Magnitude(direction) < 1e-6f)
    return Fail(err, "direction must be a non-zero vector");
  if (!Finite(gravity)) return Fail(err, "gravity must be a number");
  if (!Finite(drag) || drag < 0) return Fail(err, "drag must not be negative");
  if (!Finite(radius) || radius < 0) return Fail(err, "radius must not be negative");
  if (!Finite(rate) || rate < 0) return Fail(err, "rate must not be negative");
  if (!Finite(spin) || spin < 0) return Fail(err, "spin must not be negative");
  if (maxParticles < 1 || maxParticles > kMaxPool)
    return Fail(err, "maxParticles must lie within 1.." + std::to_string(kMaxPool) + ", got " + std::to_string(maxParticles));
  if (!KeysInOrder(colors, "colors", err) || !KeysInOrder(sizes, "sizes", err)) return false;
  for (std::size_t i = 0; i < sizes.size(); ++i)
    if (!Finite(sizes[i].size) || sizes[i].size < 0) return Fail(err, "sizes[" + std::to_string(i) + "].size must not be negative");
  return true;
}

Color ParticleEffect::ColorAt(float t) const { return Sample(colors, t, Color{1, 1, 1, 1}, &ParticleColorKey::color, MixColor); }

float ParticleEffect::SizeAt(float t) const {
  return Sample(sizes, t, 0.1f, &ParticleSizeKey::size, [](float a, float b, float u) { return a + (b - a) * u; });
}

// Repeats Validate's range for effects filled in by code without that check: 0 gives 1, 10000
// gives 4096.
int ParticleEffect::PoolSize() const { return std::clamp(maxParticles, 1, kMaxPool); }

// ---- ParticleSystem ---------------------------------------------------------------------------

void ParticleSystem::Describe(Fields& f) {
  f("effect", effect);
  f("burstOnStart", burstOnStart);
  f("emitting", emitting);
  f("minSpeed", minSpeed);
  f("seed", seed);
}

void ParticleSystem::OnStart() {
  if (burstOnStart) Burst();
}

void ParticleSystem::OnEnabled() { EnabledList<ParticleSystem>::Add(this); }
void ParticleSystem::OnDisabled() { EnabledList<ParticleSystem>::Remove(this); }

std::vector<ParticleSystem*> ParticleSystem::InScene(const Scene& scene) { return EnabledList<ParticleSystem>::InScene(scene); }

void ParticleSystem::Burst(int count) { BurstAt(transform()->position(), count); }

// Writes at pendingNext_; once the ring is full this overwrites the oldest burst and the count
// stays at kPendingMax. Without an effect nothing is recorded.
void ParticleSystem::BurstAt(const Vec3& at, int count) {
  if (!effect) return;
  PendingBurst& b = pending_[static_cast<std::size_t>(pendingNext_)];
  b.at = at;
  b.count = count < 0 ? effect->count : std::min(count, ParticleEffect::kMaxPool);
  b.time = App::HasCurrent() ? Time::time() : 0.0;
  pendingNext_ = (pendingNext_ + 1) % kPendingMax;
  pendingCount_ = std::min(pendingCount_ + 1, kPendingMax);
}

float ParticleSystem::Next() {
  // The seed is read at the first draw only, so changing it later does not restart the stream.
  if (!seeded_) {
    state_ = seed;
    seeded_ = true;
  }
  // splitmix64: every system has its own stream, so particles never move the game's random
  // source and a seed replays the same picture.
  std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  z ^= z >> 31;
  // Keeps the top 24 bits, which a float holds exactly; the largest result is 16777215/16777216,
  // still below 1.
  return static_cast<float>(z >> 40) * (1.0f / 16777216.0f);
}

// Needs a non-null effect, which Simulate has checked. The draws come from one stream, so adding
// or removing one changes what a seed gives from there on.
void ParticleSystem::Spawn(const Vec3& at, float age) {
  const ParticleEffect& e = *effect;
  if (static_cast<int>(pool_.size()) >= e.PoolSize()) return;
  Particle p;
  const Vec3 axis = glm::normalize(e.direction);
  // A direction within the cone: cos of the angle to the axis uniform, so the cone fills evenly.
  const float cosMax = std::cos(e.spread * kDeg2Rad);
  // Spread 60 gives cosMax 0.5 and cosT between 0.5 and 1; spread 180 gives cosMax -1 and covers
  // every direction.
  const float cosT = 1.0f - Next() * (1.0f - cosMax);
  const float sinT = std::sqrt(std::max(0.0f, 1.0f - cosT * cosT));
  const float phi = Next() * 2.0f * 3.14159265358979f;
  // A helper parallel to the axis would give a zero cross product, so a nearly vertical axis, such
  // as the default direction, takes x instead.
  const Vec3 helper = std::fabs(axis.y) < 0.99f ? Vec3(0, 1, 0) : Vec3(1, 0, 0);
  const Vec3 u = glm::normalize(glm::cross(helper, axis));
  const Vec3 v = glm::cross(axis, u);
  const Vec3 dir = axis * cosT + (u * std::cos(phi) + v * std::sin(phi)) * sinT;
  p.velocity = dir * (e.speed * (1.0f - e.speedJitter * Next()));
  Vec3 offset(Next() * 2 - 1, Next() * 2 - 1, Next() * 2 - 1);
  p.position = at + offset * e.radius;
  p.life = e.life * (1.0f - e.lifeJitter * Next());
  // With three tints a draw of 0.7 gives 2.1 and so index 2; the min holds the index on the last
  // tint.
  p.tint = e.tints.empty() ? Color{1, 1, 1, 1} : e.tints[std::min(e.tints.size() - 1, static_cast<std::size_t>(Next() * static_cast<float>(e.tints.size())))];
  p.angle = Next() * 360.0f;
  p.spin = e.spin * (Next() * 2 - 1);
  pool_.push_back(p);
  if (age > 0) {
    // A burst made after its moment (a frame not drawn) shows where its particles are by now.
    Particle& q = pool_.back();
    q.age = age;
    // Position goes first because it needs the birth velocity. With gravity 9 and age 0.5, the
    // fall is 1.125 m and the velocity loses 4.5.
    q.position += q.velocity * age + Vec3(0, -0.5f * e.gravity * age * age, 0);
    q.velocity += Vec3(0, -e.gravity * age, 0);
    q.angle += q.spin * age;
  }
}

void ParticleSystem::Simulate(float dt) {
  if (!effect) {
    pendingCount_ = 0;
    pool_.clear();
    return;
  }
  const ParticleEffect& e = *effect;
  // Spawn never goes past PoolSize, so reserving here keeps push_back from reallocating; a larger
  // effect set later grows it again.
  if (pool_.capacity() < static_cast<std::size_t>(e.PoolSize())) pool_.reserve(static_cast<std::size_t>(e.PoolSize()));
  // A NaN, infinite or negative step counts as no time passing.
  dt = std::isfinite(dt) ? std::max(dt, 0.0f) : 0.0f;
  const double now = App::HasCurrent() ? Time::time() : simulatedAt_ + dt;
  simulatedAt_ = now;

  // Move and retire first, so a new burst starts at its birth pose this frame.
  const float keep = std::max(0.0f, 1.0f - e.drag * dt);
  for (std::size_t i = 0; i < pool_.size();) {
    Particle& p = pool_[i];
    p.age += dt;
    if (p.age >= p.life) {
      // The last particle fills the gap and i stays put so that it is moved too; the pool
      // therefore keeps no order.
      p = pool_.back();
      pool_.pop_back();
      continue;
    }
    p.velocity.y -= e.gravity * dt;
    // keep stops at zero: drag 30 over 0.05 s would otherwise give -0.5 and reverse the motion.
    p.velocity *= keep;
    p.position += p.velocity * dt;
    p.angle += p.spin * dt;
    ++i;
  }

  // The oldest waiting burst; adding kPendingMax keeps the modulo from going negative. Next 2 with
  // 5 waiting starts at 5 and visits 5, 6, 7, 0, 1.
  const int first = (pendingNext_ - pendingCount_ + kPendingMax) % kPendingMax;
  for (int k = 0; k < pendingCount_; ++k) {
    const PendingBurst& b = pending_[static_cast<std::size_t>((first + k) % kPendingMax)];
    const float age = static_cast<float>(std::max(0.0, now - b.time));
    if (age >= e.life) continue;
    for (int n = 0; n < b.count; ++n) Spawn(b.at, age);
  }
  pendingCount_ = 0;

  const Vec3 at = transform()->position();
  // The first call has no earlier position and reads as standing still, so a minSpeed above zero
  // holds emission back until the next one.
  const float moved = hasLastAt_ && dt > 0 ? Magnitude(at - lastAt_) / dt : 0.0f;
  lastAt_ = at;
  hasLastAt_ = true;
  if (emitting && e.rate > 0 && moved >= minSpeed) {
    // Fractions carry over between frames: rate 10 at 0.25 s gives 2.5, so two particles now and
    // three next time.
    emitCarry_ += e.rate * dt;
    // A long frame emits at most one pool's worth.
    emitCarry_ = std::min(emitCarry_, static_cast<float>(e.PoolSize()));
    while (emitCarry_ >= 1.0f) {
      emitCarry_ -= 1.0f;
      Spawn(at, 0);
    }
  } else {
    emitCarry_ = 0;
  }
}

}  // namespace engine
