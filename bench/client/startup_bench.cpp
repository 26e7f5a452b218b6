// The desktop program's start and footprint on the machine's GL (Mesa's llvmpipe in CI), with the
// offscreen window the shot command uses. Targets:
//   BM_StartToFirstFrame  window, renderer, engine, the shipped park and its first frame drawn:
//                         at most 300 ms
//   BM_ParkFramesMemory   600 frames of the park drawn at 540 x 960: the resident set of the
//                         process (counter `resident_mb`) at most 100 MB; run it alone
//                         (--benchmark_filter=Memory), as other benchmarks leave memory behind
// `jackpot-park shot --frames 600 --stats` prints the same figures for the program itself
// ("first frame shown at", "memory: resident").
#include <benchmark/benchmark.h>

#include <future>
#include <memory>
#include <string>

#include "client/gl.hpp"
#include "client/process_memory.hpp"
#include "client/renderer.hpp"
#include "client/window.hpp"
#include "engine/engine.hpp"
#include "game/core/game_manager.hpp"
#include "game/core/game_resource.hpp"

namespace {

constexpr int kWidth = 540, kHeight = 960;  // the program's default window

// What the program does before its first frame, in its order: the fonts are drawn while the
// window opens, then the engine, the renderer and the scene.
struct Client {
  client::Window window;
  std::unique_ptr<client::Renderer> renderer;
  std::unique_ptr<engine::App> app;

  bool Start(std::string& error) {
    park::GameManager::SetState(park::GameState::None);
    park::GameResource::SetInstance(nullptr);
    renderer = std::make_unique<client::Renderer>();
    const std::string content = engine::Resources::ContentDir();
    std::future<bool> fonts = std::async(std::launch::async, [&] { return renderer->LoadFonts(content); });
    const bool opened = window.Open("bench", kWidth, kHeight, true, false, error);
    fonts.wait();
    if (!opened) return false;
    app = std::make_unique<engine::App>();
    if (!renderer->Init(content, error)) return false;
    engine::Screen::SetSize(kWidth, kHeight);
    if (!app->LoadScene("scenes/park.scene.json", &error)) return false;
    app->onRender = [this] { renderer->Draw(app->scene(), kWidth, kHeight); };
    return true;
  }
  void Frame() {
    app->Frame();
    glFinish();  // offscreen nothing is presented: the frame counts once its picture is done
  }
  ~Client() {
    if (app) app->Quit();
    app.reset();
    renderer.reset();
  }
};

void BM_StartToFirstFrame(benchmark::State& state) {
  for (auto _ : state) {
    auto c = std::make_unique<Client>();
    std::string error;
    if (!c->Start(error)) {
      state.SkipWithError(("cannot render here: " + error).c_str());
      return;
    }
    c->Frame();
    state.PauseTiming();
    c.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_StartToFirstFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

void BM_ParkFramesMemory(benchmark::State& state) {
  constexpr int kFrames = 600;
  Client c;
  std::string error;
  if (!c.Start(error)) {
    state.SkipWithError(("cannot render here: " + error).c_str());
    return;
  }
  for (auto _ : state)
    for (int i = 0; i < kFrames; ++i) c.Frame();
  const client::ProcessMemory m = client::ReadProcessMemory();
  state.counters["resident_mb"] = m.residentMb;
  state.counters["own_mb"] = m.ownMb;
  state.counters["files_mb"] = m.filesMb;
  state.counters["peak_mb"] = m.peakMb;
  state.counters["frames"] = kFrames;
}
BENCHMARK(BM_ParkFramesMemory)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace
