// Reading every model the park ships: the files from disk and their meshes, nodes and materials
// converted for the renderer (what the desktop client does once per model at its first draw).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/render/model.hpp"

namespace {

void BM_LoadEveryModel(benchmark::State& state) {
  namespace fs = std::filesystem;
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(fs::path(JP_CONTENT_DIR) / "models"))
    if (e.path().extension() == ".glb") files.push_back(e.path());
  std::size_t vertices = 0;
  for (auto _ : state) {
    vertices = 0;
    for (const fs::path& f : files) {
      std::ifstream in(f, std::ios::binary);
      std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
      engine::ModelData data;
      std::string error;
      if (!engine::Model::Parse(bytes, f.filename().string(), data, error)) {
        state.SkipWithError(error.c_str());
        return;
      }
      for (const auto& m : data.meshes)
        for (const auto& p : m.primitives) vertices += p.vertices.size();
      benchmark::DoNotOptimize(data);
    }
  }
  state.counters["models"] = static_cast<double>(files.size());
  state.counters["vertices"] = static_cast<double>(vertices);
}
BENCHMARK(BM_LoadEveryModel)->Unit(benchmark::kMillisecond)->MinTime(1);

}  // namespace
