// The UI system lays out and hit-tests every frame; a HUD with a scrolling list of rows is the
// heaviest screen the game shows.
#include <benchmark/benchmark.h>

#include "engine/engine.hpp"
#include "engine/input/input.hpp"
#include "engine/input/scripted_input_source.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/layout_group.hpp"
#include "engine/ui/rect_layout.hpp"
#include "engine/ui/scroll_area.hpp"
#include "engine/ui/ui_system.hpp"

namespace {

using namespace engine;

// `rows` rows of a list, each with a button and a label, plus a few hundred world objects.
void BuildUi(App& app, int rows) {
  Scene& s = app.scene();
  // Bare objects that make the scene larger than its UI part.
  for (int i = 0; i < 300; ++i) s.CreateObject("Prop");
  SceneObject* canvas = s.CreateObject("Canvas");
  canvas->AddComponent<Canvas>();
  SceneObject* view = s.CreateObject("View", &canvas->transform());
  view->AddComponent<RectLayout>()->sizeDelta = {900, 1400};
  auto* scroll = view->AddComponent<ScrollArea>();
  SceneObject* content = s.CreateObject("Content", &view->transform());
  auto* cr = content->AddComponent<RectLayout>();
  // Both anchors lie on the view's top edge and the pivot is at the top, so the content spans the
  // view's width and grows downwards as rows are added.
  cr->anchorMin = {0, 1};
  cr->anchorMax = {1, 1};
  cr->pivot = {0.5f, 1};
  content->AddComponent<VerticalLayoutGroup>()->expandChildWidth = true;
  // The content's height follows its rows. Twenty rows of 120 already need 2400 units against a
  // view of 1400, so there is something to scroll.
  content->AddComponent<ContentSizeFitter>()->verticalFit = FitMode::PreferredSize;
  scroll->content = Ref<RectLayout>(cr);
  for (int i = 0; i < rows; ++i) {
    SceneObject* row = s.CreateObject("Row", &content->transform());
    row->AddComponent<RectLayout>()->sizeDelta = {900, 120};
    row->AddComponent<Button>();
    SceneObject* text = s.CreateObject("Text", &row->transform());
    text->AddComponent<RectLayout>()->sizeDelta = {600, 80};
    // Sprite and colour tags make the label handle several runs, and the row number makes the
    // strings differ.
    text->AddComponent<Label>()->text = "Row <sprite=\"ChipLogo\" index=0> <color=#ffcc00>x" + std::to_string(i) + "</color>";
  }
}

void BM_UiFrameWithDrag(benchmark::State& state) {
  Log::SetConsoleLevel(LogLevel::Error);
  App app;
  BuildUi(app, static_cast<int>(state.range(0)));
  auto& in = app.input().UseScripted();
  // Lets the UI start and be laid out before the pointer goes down on it.
  app.Frame();
  // There is no matching release, so the drag stays held through the whole measurement.
  in.Down({540, 960});
  float y = 960;
  for (auto _ : state) {
    // The pointer moves 7 units a frame and jumps back once past 1500: from 400 it takes 158 moves
    // to reach 1506, and the next frame is at 400 again.
    y = y > 1500 ? 400 : y + 7;
    in.Move({540, y});
    app.Frame();
  }
}
BENCHMARK(BM_UiFrameWithDrag)->Arg(20)->Arg(100)->Unit(benchmark::kMicrosecond);

void BM_UiDrawList(benchmark::State& state) {
  Log::SetConsoleLevel(LogLevel::Error);
  App app;
  BuildUi(app, static_cast<int>(state.range(0)));
  // One frame prepares the UI; the loop then times only the building of the draw list, with no
  // input or layout in between.
  app.Frame();
  for (auto _ : state) benchmark::DoNotOptimize(UiSystem::DrawList(app.scene()).size());
}
BENCHMARK(BM_UiDrawList)->Arg(20)->Arg(100)->Unit(benchmark::kMicrosecond);

}  // namespace
