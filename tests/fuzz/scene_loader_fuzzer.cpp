// Scene files as the loader reads them: any bytes that parse as JSON. A bad scene is refused
// with a reason and leaves the scene empty; a scene that loads runs a few frames.
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/engine.hpp"
#include "engine/content/loader.hpp"
#include "engine/reflect/json.hpp"
#include "engine/reflect/json_text.hpp"
#include "fuzz_support.hpp"
#include "game/core/game_manager.hpp"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::QuietLog();
  engine::Resources::SetContentDir(fuzz::ContentDir());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Read as the loader reads a scene file.
  engine::Json json;
  std::string parseError;
  if (!engine::ParseJson(std::string_view(reinterpret_cast<const char*>(data), size), json, parseError)) return 0;

  // A scene's execution orders are global; put them back so that every input runs alike.
  std::vector<std::pair<std::string, int>> orders;
  if (json.is_object())
    if (auto it = json.find("executionOrder"); it != json.end() && it->is_object())
      for (auto& [type, value] : it->items()) orders.emplace_back(type, engine::TypeRegistry::ExecutionOrder(type));

  {
    engine::App app;
    park::GameManager::SetState(park::GameState::None);
    std::string error;
    if (engine::LoadSceneJson(app.scene(), json, "fuzz.scene.json", error)) {
      fuzz::Show("loaded, " + std::to_string(app.scene().Roots().size()) + " roots");
      app.FinishSceneSetup();
      app.RunFrames(3);
      for (engine::SceneObject* root : app.scene().Roots()) (void)engine::DumpObject(*root);
    } else {
      fuzz::Show(error);
      if (error.rfind("fuzz.scene.json", 0) != 0) fuzz::Broken("a refused scene does not name its file");
      if (!app.scene().Roots().empty()) fuzz::Broken("a refused scene left objects behind");
    }
  }
  for (auto& [type, order] : orders) engine::TypeRegistry::SetExecutionOrder(type, order);
  return 0;
}
