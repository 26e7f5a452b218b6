/*
 * Draws every random value from one 64-bit state that each NextBits call advances. A seed
 * therefore repeats a run only if the same draws are made in the same order.
 */
#include "engine/core/random.hpp"

namespace engine {
namespace {
std::uint64_t g_state = 0x853c49e6748fea9bULL;

std::uint64_t SplitMix(std::uint64_t& x) {
  std::uint64_t z = (x += 0x9e3779b97f4a7c15ULL);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}
}  // namespace

void Random::Seed(std::uint64_t seed) { g_state = seed; }

std::uint64_t Random::NextBits() { return SplitMix(g_state); }

float Random::Value() {
  // 24 random bits over 2^24 - 1 so that both 0 and 1 can come out.
  return static_cast<float>(NextBits() >> 40) / 16777215.0f;
}

int Random::Range(int min, int max) {
  if (max <= min) return min;
  // Widened to 64 bits because max - min can overflow an int. Range(3, 7) has a span of 4, so bits
  // with remainder 2 give 5.
  std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(max) - min);
  return static_cast<int>(min + static_cast<std::int64_t>(NextBits() % span));
}

float Random::Range(float min, float max) { return min + (max - min) * Value(); }

Vec3 Random::InsideUnitSphere() {
  // About half of the cube lies inside the sphere, so 64 misses in a row are very unlikely; the
  // bound guarantees an end.
  for (int i = 0; i < 64; ++i) {
    Vec3 p(Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f));
    if (SqrMagnitude(p) <= 1.0f) return p;
  }
  return Vec3(0);
}

Vec2 Random::InsideUnitCircle() {
  for (int i = 0; i < 64; ++i) {
    Vec2 p(Range(-1.0f, 1.0f), Range(-1.0f, 1.0f));
    if (glm::dot(p, p) <= 1.0f) return p;
  }
  return Vec2(0);
}

}  // namespace engine
