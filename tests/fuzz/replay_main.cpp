// Runs every input of the seed corpora through the fuzz targets once, in the ordinary build (any
// compiler, no libFuzzer): the seeds and the crashes kept as seeds stay regression inputs of
// ctest, under the sanitizers too. Each target's entry points are renamed at compile time.
//
//   fuzz_replay [TARGET [FILE...]]   no arguments: every target over its corpus folder
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#define JP_FUZZ_DECLARE(name)                                         \
  extern "C" int name##_Initialize(int* argc, char*** argv);          \
  extern "C" int name##_TestOneInput(const std::uint8_t* data, std::size_t size);
JP_FUZZ_DECLARE(game_data)
JP_FUZZ_DECLARE(save_import)
JP_FUZZ_DECLARE(scene_loader)
JP_FUZZ_DECLARE(asset_loader)

namespace {

struct Target {
  const char* name;
  int (*initialize)(int*, char***);
  int (*one)(const std::uint8_t*, std::size_t);
};

const Target kTargets[] = {
    {"game_data", game_data_Initialize, game_data_TestOneInput},
    {"save_import", save_import_Initialize, save_import_TestOneInput},
    {"scene_loader", scene_loader_Initialize, scene_loader_TestOneInput},
    {"asset_loader", asset_loader_Initialize, asset_loader_TestOneInput},
};

bool Replay(const Target& t, std::vector<std::filesystem::path> files) {
  if (files.empty()) {
    const std::filesystem::path dir = std::filesystem::path(JP_FUZZ_CORPUS_DIR) / t.name;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
      if (entry.is_regular_file()) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
  }
  if (files.empty()) {
    std::fprintf(stderr, "fuzz_replay: %s has no inputs\n", t.name);
    return false;
  }
  int argc = 0;
  char** argv = nullptr;
  t.initialize(&argc, &argv);
  for (const auto& file : files) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "fuzz_replay: cannot read %s\n", file.c_str());
      return false;
    }
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::fprintf(stderr, "fuzz_replay: %s %s\n", t.name, file.filename().c_str());
    t.one(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  }
  std::fprintf(stderr, "fuzz_replay: %s: %zu inputs\n", t.name, files.size());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  bool ok = true;
  if (argc < 2) {
    for (const Target& t : kTargets) ok = Replay(t, {}) && ok;
    return ok ? 0 : 1;
  }
  for (const Target& t : kTargets) {
    if (std::string(argv[1]) != t.name) continue;
    return Replay(t, std::vector<std::filesystem::path>(argv + 2, argv + argc)) ? 0 : 1;
  }
  std::fprintf(stderr, "fuzz_replay: unknown target %s\n", argv[1]);
  return 2;
}
