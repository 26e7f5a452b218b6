// Preference store costs: a write of an existing key (the pads write the game record about ten
// times a second, and other code writes small keys every frame) and one save of a batch of
// changes (the autosave, on the main thread).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/store/preference_store.hpp"

namespace {

struct TempDir {
  std::string path;
  TempDir() {
    char templ[] = "/tmp/jp-store-bench-XXXXXX";
    if (mkdtemp(templ)) path = templ;
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
};

std::vector<std::string> Keys(int n) {
  std::vector<std::string> keys;
  for (int i = 0; i < n; ++i) keys.push_back("CompletedDailyQuests" + std::to_string(i));
  return keys;
}

void BM_SetIntExistingKey(benchmark::State& state) {
  TempDir dir;
  engine::PreferenceStore store;
  if (!store.Open(dir.path)) {
    state.SkipWithError("cannot open the store");
    return;
  }
  const auto keys = Keys(200);
  for (const auto& k : keys) store.SetInt(k, 0);
  store.Save();
  const std::string& key = keys[77];
  int value = 0;
  for (auto _ : state) {
    store.SetInt(key, ++value);  // a new value each time: never the unchanged shortcut
  }
  benchmark::DoNotOptimize(store.GetInt(key));
}
BENCHMARK(BM_SetIntExistingKey);

void BM_GetInt(benchmark::State& state) {
  engine::PreferenceStore store;
  const auto keys = Keys(200);
  for (const auto& k : keys) store.SetInt(k, 1);
  const std::string& key = keys[77];
  for (auto _ : state) benchmark::DoNotOptimize(store.GetInt(key));
}
BENCHMARK(BM_GetInt);

void BM_SetStringGameRecord(benchmark::State& state) {
  TempDir dir;
  engine::PreferenceStore store;
  if (!store.Open(dir.path)) {
    state.SkipWithError("cannot open the store");
    return;
  }
  // About the size of a park's game record.
  std::string a(1500, 'a'), b(1500, 'b');
  store.SetString("GAME_DATA", a);
  bool flip = false;
  for (auto _ : state) {
    store.SetString("GAME_DATA", (flip = !flip) ? b : a);
  }
}
BENCHMARK(BM_SetStringGameRecord);

// Save of `state.range(0)` changed keys in a store of 300 entries.
void BM_SaveChangedKeys(benchmark::State& state) {
  TempDir dir;
  engine::PreferenceStore store;
  if (!store.Open(dir.path)) {
    state.SkipWithError("cannot open the store");
    return;
  }
  const auto keys = Keys(300);
  for (const auto& k : keys) store.SetInt(k, 0);
  store.Save();
  const int changed = static_cast<int>(state.range(0));
  int value = 0;
  for (auto _ : state) {
    state.PauseTiming();
    ++value;
    for (int i = 0; i < changed; ++i) store.SetInt(keys[static_cast<std::size_t>(i * 3 % 300)], value);
    state.ResumeTiming();
    store.Save();
  }
  if (store.HasUnsavedChanges()) state.SkipWithError("save failed");
}
BENCHMARK(BM_SaveChangedKeys)->Arg(1)->Arg(100)->Unit(benchmark::kMicrosecond);

}  // namespace
