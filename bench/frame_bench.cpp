// One frame of a busy park: 1,000 active objects, each with a per-frame callback and a routine
// that waits game time. Target: at most 100 microseconds per frame in a Release build.
#include <benchmark/benchmark.h>

#include "engine/engine.hpp"

namespace {

class BenchWorker : public engine::Component {
  JP_COMPONENT(BenchWorker)
 public:
  double period = 1.0;
  int frames = 0;
  int wakes = 0;
  void OnStart() override { StartRoutine(Tick()); }
  void OnFrame() override { frames++; }

 private:
  engine::Routine Tick() {
    for (;;) {
      co_await engine::Seconds(period);
      wakes++;
    }
  }
};

void BM_Frame1000Objects(benchmark::State& state) {
  engine::App app;
  for (int i = 0; i < 1000; ++i) {
    auto* w = app.scene().CreateObject("Worker")->AddComponent<BenchWorker>();
    // Spread over a second so the wake-ups fall in different frames, as in a park.
    w->period = 0.5 + (i % 60) / 60.0;
  }
  app.Frame();  // starts
  for (auto _ : state) app.Frame();
  state.counters["objects"] = 1000;
}
BENCHMARK(BM_Frame1000Objects)->Unit(benchmark::kMicrosecond);

}  // namespace
