// 500 tweens advancing in one frame: long ones that only step, and short stack moves (a curve on
// the height) that end and are replaced, so creation and completion are paid too.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/engine.hpp"
#include "engine/tween/tween.hpp"

namespace {

constexpr int kTweens = 500;
constexpr double kFrame = 1.0 / 60.0;

void BM_Tweens500Running(benchmark::State& state) {
  engine::App app;
  for (int i = 0; i < kTweens; ++i) {
    engine::Transform* t = &app.scene().CreateObject("Item")->transform();
    engine::Tween::MoveLocal(t, engine::Vec3(static_cast<float>(i), 1, 2), 1e9);
  }
  app.tweens().Tick(kFrame);
  for (auto _ : state) app.tweens().Tick(kFrame);
}
BENCHMARK(BM_Tweens500Running)->Unit(benchmark::kMicrosecond);

void Throw(engine::Transform* t, const std::shared_ptr<engine::EasingCurveAsset>& arc, float height) {
  engine::Tween::MoveLocalAxis(t, 1, height, 0.3).SetCurve(arc).OnComplete([t, arc, height] { Throw(t, arc, -height); });
}

void BM_Tweens500Replaced(benchmark::State& state) {
  engine::App app;
  auto arc = std::make_shared<engine::EasingCurveAsset>();
  arc->curve = engine::EasingCurve{{0, 0, 0, 4}, {0.5f, 1.3f, 0, 0}, {1, 1, 0, 0}};
  for (int i = 0; i < kTweens; ++i) {
    engine::Transform* t = &app.scene().CreateObject("Item")->transform();
    Throw(t, arc, 1.0f);
    // Spread the ends over the frames of one move.
    for (int k = 0; k < i % 18; ++k) app.tweens().Tick(kFrame);
  }
  for (auto _ : state) app.tweens().Tick(kFrame);
}
BENCHMARK(BM_Tweens500Replaced)->Unit(benchmark::kMicrosecond);

}  // namespace
