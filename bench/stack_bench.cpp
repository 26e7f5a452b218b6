// The stack model under the load of a busy park: the top item of a full carried stack (stations
// ask for it every zone tick), and one hand-over of an item between two stacks with the arc.
#include <benchmark/benchmark.h>

#include "engine/engine.hpp"
#include "game/stacks/sort_manager.hpp"
#include "game/stacks/sort_object.hpp"
#include "game/stacks/sort_slot.hpp"

namespace {

park::SortSlot* MakeStack(engine::Scene& scene, int columns) {
  auto* root = scene.CreateObject("Stack");
  auto* slot = root->AddComponent<park::SortSlot>();
  for (int i = 0; i < columns; ++i)
    slot->sortManagers.emplace_back(scene.CreateObject("Column", &root->transform())->AddComponent<park::SortManager>());
  return slot;
}

void BM_EndObjectOfFullStack(benchmark::State& state) {
  engine::App app;
  park::SortSlot* slot = MakeStack(app.scene(), static_cast<int>(state.range(0)));
  for (int i = 0; i < 30; ++i) slot->AddObjectNotEffect(app.scene().CreateObject("Item")->AddComponent<park::SortObject>());
  for (auto _ : state) benchmark::DoNotOptimize(slot->EndObject());
}
BENCHMARK(BM_EndObjectOfFullStack)->Arg(1)->Arg(4);

void BM_HandOverWithArc(benchmark::State& state) {
  engine::App app;
  park::SortSlot* a = MakeStack(app.scene(), 2);
  park::SortSlot* b = MakeStack(app.scene(), 1);
  for (int i = 0; i < 30; ++i) a->AddObjectNotEffect(app.scene().CreateObject("Item")->AddComponent<park::SortObject>());
  int frames = 0;
  for (auto _ : state) {
    park::SortSlot* from = a->ObjectCount() > 0 ? a : b;
    park::SortSlot* to = from == a ? b : a;
    park::SortObject* item = from->EndObject();
    from->RemoveObject(item);
    to->AddObject(item);
    if (++frames % 8 == 0) app.Frame();  // lets the tweens finish now and then
  }
}
BENCHMARK(BM_HandOverWithArc);

}  // namespace
