// Frame cost of the desktop renderer on the machine's GL (Mesa's llvmpipe in CI): the stress
// fixture's 300 drawn objects and 50 world labels at 720 x 1280, with and without the
// post-processing look, plus the sample scene.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "client/gl.hpp"
#include "client/renderer.hpp"
#include "client/window.hpp"
#include "engine/engine.hpp"
#include "engine/render/post_process_stack.hpp"

namespace {

struct Stage {
  client::Window window;
  std::unique_ptr<engine::App> app;
  std::unique_ptr<client::Renderer> renderer;
  std::string error;

  bool Open(const std::string& scene, int w, int h) {
    if (!window.Open("bench", w, h, true, false, error)) return false;
    app = std::make_unique<engine::App>();
    renderer = std::make_unique<client::Renderer>();
    if (!renderer->Init("", error) || !app->LoadScene(scene, &error)) return false;
    app->onRender = [this, w, h] { renderer->Draw(app->scene(), w, h); };
    return true;
  }
};

void Frames(benchmark::State& state, const std::string& scene, bool post, int width = 720, int height = 1280) {
  Stage stage;
  if (!stage.Open(scene, width, height)) {
    state.SkipWithError(("cannot render here: " + stage.error).c_str());
    return;
  }
  if (!post)
    for (auto* s : stage.app->scene().FindObjectsOfType<engine::PostProcessStack>()) s->SetEnabled(false);
  stage.app->RunFrames(10);  // shader variants are built and glyphs rasterised on first use
  glFinish();
  for (auto _ : state) {
    stage.app->Frame();
    glFinish();
  }
}

const std::string kStress = std::string(JP_BENCH_SOURCE_DIR) + "/tests/client/fixtures/stress.scene.json";

void BM_StressWithPostProcessing(benchmark::State& state) { Frames(state, kStress, true); }
void BM_StressWithoutPostProcessing(benchmark::State& state) { Frames(state, kStress, false); }
void BM_SampleScene(benchmark::State& state) { Frames(state, "scenes/sample.scene.json", true); }
// The default park as a new player first sees it, models and all, in the phone-sized window.
void BM_ParkFrame540x960(benchmark::State& state) { Frames(state, "scenes/park.scene.json", true, 540, 960); }

BENCHMARK(BM_StressWithPostProcessing)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);
BENCHMARK(BM_StressWithoutPostProcessing)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);
BENCHMARK(BM_ParkFrame540x960)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);
BENCHMARK(BM_SampleScene)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

}  // namespace
