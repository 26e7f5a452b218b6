#pragma once
#include <cstdint>

namespace engine {

struct TimeState {
  double time = 0;             // game time, scaled
  double unscaledTime = 0;
  float deltaTime = 1.0f / 60.0f;
  float unscaledDeltaTime = 1.0f / 60.0f;
  float fixedDeltaTime = 0.02f;
  float timeScale = 1.0f;
  int targetFrameRate = 60;
  std::uint64_t frameCount = 0;
  bool inPhysicsStep = false;
  double physicsAccumulator = 0;
};

// The frame clock of the current app. Inside physics-step callbacks deltaTime reads the step.
class Time {
 public:
  static float deltaTime();
  static float unscaledDeltaTime();
  static float fixedDeltaTime();
  static double time();
  static double unscaledTime();
  static std::uint64_t frameCount();
  static float timeScale();
  static void SetTimeScale(float scale);
  static int targetFrameRate();
  static void SetTargetFrameRate(int fps);
  static bool inPhysicsStep();
};

}  // namespace engine
