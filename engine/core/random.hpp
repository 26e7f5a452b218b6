#pragma once
#include <cstdint>

#include "engine/core/math.hpp"

namespace engine {

// The one shared random source. Its own generator (not <random>'s distributions) keeps draws
// identical across standard libraries, so a seed replays a run exactly.
class Random {
 public:
  static void Seed(std::uint64_t seed);
  static std::uint64_t NextBits();
  // Uniform in [0, 1], both ends included.
  static float Value();
  // Uniform integer in [min, max); gives min when max <= min.
  static int Range(int min, int max);
  // Uniform in [min, max], both ends included.
  static float Range(float min, float max);
  static Vec3 InsideUnitSphere();
  static Vec2 InsideUnitCircle();
};

}  // namespace engine
