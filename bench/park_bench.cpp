// Frame and boot costs of whole parks, headless, in a Release build. Targets:
//   BM_FullParkFrame           the shipped park with everything bought, every employee hired and
//                              every visitor walking: at most 50 us per frame (median)
//   BM_FullParkFrameAutopilot  the same with the autopilot deciding before each frame, as the
//                              headless simulation plays: at least 200x real time, aim 1000x
//                              (counter `realtime`; 200x is 83 us per frame, 1000x is 17 us)
//   BM_ScaledParkFrame         the park twenty times over (100 machines, 500 visitors,
//                              40 employees): at most 4 ms per frame
//   BM_ParkBoot                store, scene and first frame of the shipped park, new and full:
//                              at most 300 ms
//   BM_AwayRun/120             two hours of away time played on the full park at a start, as
//                              the game does after a break: at most 2 s (3,600x real time);
//                              /10 is ten minutes of it, for a quicker look
// Run with --benchmark_repetitions=5 --benchmark_report_aggregates_only=true for medians.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/park_fixture.hpp"
#include "game/production/chip_machine.hpp"
#include "sim/away_run.hpp"

namespace {

constexpr double kFrameSeconds = 1.0 / 60.0;

// Frames to play before measuring: visitors reach their machines, employees their rounds, and
// the stations fill up, so the measured frames are those of a park in full swing.
constexpr double kWarmSeconds = 120;

// What the park holds, so a figure always comes with the population it was measured on.
void SetParkCounters(benchmark::State& state, bench::Park& park, int visitors) {
  park::Game* game = park::Game::Instance();
  int machines = 0, employees = 0;
  if (game) {
    for (auto& m : game->chipMachines) machines += m && m->isActiveAndEnabled();
    for (auto& b : game->gameData.botDatas) employees += b.level > 0;
  }
  state.counters["machines"] = machines;
  state.counters["visitors"] = visitors;
  state.counters["employees"] = employees;
  state.counters["objects"] = static_cast<double>(park.app().scene().ObjectCount());
  state.counters["errors"] = static_cast<double>(park.log().Count(engine::LogLevel::Error));
  state.counters["warnings"] = static_cast<double>(park.log().Count(engine::LogLevel::Warning));
  if (std::getenv("JP_BENCH_LOG"))
    for (const auto& e : park.log().Entries())
      if (e.level >= engine::LogLevel::Warning) std::fprintf(stderr, "%s\n", e.text.c_str());
}

void SetFrameCounters(benchmark::State& state) {
  state.counters["realtime"] = benchmark::Counter(kFrameSeconds * static_cast<double>(state.iterations()),
                                                  benchmark::Counter::kIsRate);
}

void FullPark(benchmark::State& state, bool autopilot) {
  bench::Park park;
  std::string error;
  if (!park.Boot(bench::kParkScene, true, error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  const int visitors = park.ActivateVisitors(0);
  if (autopilot) park.UseAutopilot();
  park.RunSeconds(kWarmSeconds);
  for (auto _ : state) park.Frame();
  SetParkCounters(state, park, visitors);
  SetFrameCounters(state);
}

void BM_FullParkFrame(benchmark::State& state) { FullPark(state, false); }
BENCHMARK(BM_FullParkFrame)->Unit(benchmark::kMicrosecond)->MinTime(2);

void BM_FullParkFrameAutopilot(benchmark::State& state) { FullPark(state, true); }
BENCHMARK(BM_FullParkFrameAutopilot)->Unit(benchmark::kMicrosecond)->MinTime(2);

void BM_ScaledParkFrame(benchmark::State& state) {
  constexpr int kMachines = 100, kVisitors = 500, kEmployees = 40;
  bench::TempDir sceneDir;
  const std::string scene = sceneDir.path + "/scaled.scene.json";
  std::string error;
  if (!bench::ScaledParkScene(kMachines, kEmployees, scene, error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  bench::Park park;
  if (!park.Boot(scene, true, error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  park::GameLoader* loader = park::GameLoader::Instance.Get();
  const int pool = loader ? static_cast<int>(loader->customers.size()) : 0;
  const int visitors = park.ActivateVisitors(std::max(0, kVisitors - pool));
  park.RunSeconds(30);
  for (auto _ : state) park.Frame();
  SetParkCounters(state, park, visitors);
  SetFrameCounters(state);
}
BENCHMARK(BM_ScaledParkFrame)->Unit(benchmark::kMillisecond)->MinTime(3);

// Arg 0: a first start (the default record is written); 1: the full park's save.
void BM_ParkBoot(benchmark::State& state) {
  const bool full = state.range(0) == 1;
  for (auto _ : state) {
    state.PauseTiming();
    {
      bench::Park park;
      std::string error;
      state.ResumeTiming();
      const bool ok = park.Boot(bench::kParkScene, full, error);
      state.PauseTiming();
      if (!ok) {
        state.SkipWithError(error.c_str());
        break;
      }
    }
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ParkBoot)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(10);

// Arg: minutes away. The park boots from the full save and plays the away time from its first
// frame on, nothing drawn, sound muted, commits held until the end (the one commit is timed).
void BM_AwayRun(benchmark::State& state) {
  const double seconds = static_cast<double>(state.range(0)) * 60.0;
  double frames = 0, served = 0, goods = 0;
  for (auto _ : state) {
    state.PauseTiming();
    bench::Park park;
    std::string error;
    if (!park.Boot(bench::kParkScene, true, error)) {
      state.SkipWithError(error.c_str());
      break;
    }
    // Called through a pointer the optimiser cannot see through: with link-time optimisation
    // the run would otherwise be inlined here, and a profiler could no longer count it alone
    // (callgrind --toggle-collect='park::PlayAway*').
    auto* play = &park::PlayAway;
    benchmark::DoNotOptimize(play);
    state.ResumeTiming();
    const park::AwaySummary s = play(park.app(), seconds, {});
    state.PauseTiming();
    frames += static_cast<double>(s.frames);
    served += s.visitorsServed;
    goods += static_cast<double>(s.goodsMade);
    state.counters["objects"] = static_cast<double>(park.app().scene().ObjectCount());
    state.counters["errors"] = static_cast<double>(park.log().Count(engine::LogLevel::Error));
    state.ResumeTiming();
  }
  state.counters["realtime"] = benchmark::Counter(seconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["frames"] = frames;
  state.counters["served"] = served;
  state.counters["goods"] = goods;
}
BENCHMARK(BM_AwayRun)->Arg(10)->Arg(120)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace
