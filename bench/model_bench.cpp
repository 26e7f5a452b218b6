// Reading every model the park ships: the files from disk and their meshes, nodes and materials
// converted for the renderer (what the desktop client does once per model at its first draw).
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/render/character_rig.hpp"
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

// One drawn character's work on the CPU: its five clips blended mid-stride while carrying, and
// its mesh bent by the joints (the client does this for every figure in view, per drawn frame).
void BM_PoseAndSkinFigure(benchmark::State& state) {
  std::ifstream in(std::filesystem::path(JP_CONTENT_DIR) / "models" / "character.glb", std::ios::binary);
  std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  engine::ModelData data;
  engine::FigureRig rig;
  std::string error;
  if (!engine::Model::Parse(bytes, "character.glb", data, error) || !engine::FindFigureRig(data, rig, error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  engine::RigState s;
  s.walk = 0.6f;
  s.carry = 0.5f;
  engine::FigurePose pose;
  std::vector<engine::Vec3> positions, normals;
  const auto& mesh = data.meshes[static_cast<std::size_t>(data.nodes[static_cast<std::size_t>(rig.meshNode)].mesh)];
  std::size_t vertices = 0;
  for (auto _ : state) {
    s.phase = std::fmod(s.phase + 0.01f, 1.0f);
    s.time += 1.0f / 60;
    engine::PoseFigure(data, rig, s, pose);
    vertices = 0;
    for (const auto& p : mesh.primitives) {
      engine::SkinPrimitive(p, pose.joints, positions, normals);
      vertices += positions.size();
      benchmark::DoNotOptimize(positions.data());
    }
  }
  state.counters["vertices"] = static_cast<double>(vertices);
}
BENCHMARK(BM_PoseAndSkinFigure)->Unit(benchmark::kMicrosecond);

}  // namespace
