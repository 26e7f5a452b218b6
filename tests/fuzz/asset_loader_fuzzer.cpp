// Asset and template files as the resource loader reads them: any bytes, under a content path.
// A bad file gives null with a reason naming it; a template that loads is copied into a scene
// that runs a few frames.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "engine/engine.hpp"
#include "fuzz_support.hpp"
#include "game/core/game_manager.hpp"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::QuietLog();
  engine::Resources::SetContentDir(fuzz::ContentDir());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path = "fuzz/input.json";
  {
    std::filesystem::create_directories(fuzz::ContentDir() + "/fuzz");
    std::ofstream out(fuzz::ContentDir() + "/" + path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  engine::App app;
  park::GameManager::SetState(park::GameState::None);
  std::string error;
  if (engine::Resources::LoadAsset(path, &error)) {
    fuzz::Show("asset loaded");
  } else {
    fuzz::Show(error);
    if (error.rfind(path, 0) != 0) fuzz::Broken("a refused asset does not name its file");
  }
  engine::Resources::ClearCache();

  error.clear();
  if (engine::SceneObject* templ = engine::Resources::LoadTemplate(path, &error)) {
    fuzz::Show("template loaded");
    app.scene().Instantiate(*templ);
    app.FinishSceneSetup();
    app.RunFrames(3);
  } else {
    fuzz::Show(error);
    if (error.rfind(path, 0) != 0) fuzz::Broken("a refused template does not name its file");
  }
  return 0;
}
