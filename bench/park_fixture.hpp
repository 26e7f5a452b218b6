#pragma once
// A whole park booted headless for the benchmarks: the shipped park, or a bigger one made from
// it, with a prepared save in which every station is bought at its top level, every employee is
// hired, every area is open and the tutorial is over.
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/engine.hpp"
#include "engine/reflect/json.hpp"
#include "game/characters/game_loader.hpp"
#include "game/core/game.hpp"
#include "game/core/game_manager.hpp"
#include "game/core/game_resource.hpp"
#include "game/core/settings.hpp"
#include "game/economy/slot_view.hpp"
#include "game/meta/location.hpp"
#include "sim/autopilot.hpp"

namespace bench {

inline const char* kParkScene = "scenes/park.scene.json";

struct TempDir {
  std::string path;
  TempDir() {
    char templ[] = "/tmp/jp-park-bench-XXXXXX";
    if (mkdtemp(templ)) path = templ;
  }
  ~TempDir() {
    std::error_code ec;
    if (!path.empty()) std::filesystem::remove_all(path, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
};

inline bool ReadJsonFile(const std::string& path, engine::Json& out) {
  std::ifstream f(path);
  if (!f) return false;
  out = engine::Json::parse(f, nullptr, false);
  return !out.is_discarded();
}

// Every string in `j` that names the object `from` (alone or as the first step of a path) names
// `to` instead.
inline void RenamePaths(engine::Json& j, const std::string& from, const std::string& to) {
  if (j.is_string()) {
    const std::string s = j.get<std::string>();
    if (s == from) j = to;
    else if (s.size() > from.size() && s.compare(0, from.size(), from) == 0 && s[from.size()] == '/')
      j = to + s.substr(from.size());
    return;
  }
  if (j.is_array() || j.is_object())
    for (auto& v : j) RenamePaths(v, from, to);
}

inline engine::Json* FindRoot(engine::Json& scene, const std::string& name) {
  for (auto& o : scene["objects"])
    if (o.value("name", "") == name) return &o;
  return nullptr;
}

inline engine::Json* FindComponent(engine::Json& object, const std::string& type) {
  if (!object.contains("components")) return nullptr;
  for (auto& c : object["components"])
    if (c.value("type", "") == type) return &c;
  return nullptr;
}

inline bool IsMachinePad(engine::Json& object) { return FindComponent(object, "SlotMachineView") != nullptr; }

// The shipped park made bigger: copies of its station block (twelve pads, two box supplies and
// four employee pads) in a grid on a floor that covers them all, wired into Game's lists so that
// employee k of every copy works the supply point and factories of its own copy. Copies get
// stations until `machines` machines exist and employee pads until `employees` employees exist.
// The first block keeps its park areas; the copies have none.
inline bool ScaledParkScene(int machines, int employees, const std::string& outPath, std::string& error) {
  engine::Json scene;
  const std::string source = engine::Resources::Resolve(kParkScene);
  if (!ReadJsonFile(source, scene)) {
    error = "cannot read " + source;
    return false;
  }
  engine::Json* managers = FindRoot(scene, "Managers");
  engine::Json* game = nullptr;
  if (managers)
    for (auto& child : (*managers)["children"])
      if (child.value("name", "") == "Game") game = FindComponent(child, "Game");
  engine::Json* floor = FindRoot(scene, "Floor");
  if (!game || !floor) {
    error = "the park has no Managers/Game or Floor";
    return false;
  }
  const std::vector<std::string> pads = (*game)["slotViews"].get<std::vector<std::string>>();
  const std::vector<std::string> staff = (*game)["botSlotViews"].get<std::vector<std::string>>();
  const std::vector<std::string> boxPos = (*game)["getBoxPos"].get<std::vector<std::string>>();
  std::vector<std::string> supplies;
  for (const std::string& p : boxPos) supplies.push_back(p.substr(0, p.find('/')));
  const int factoriesPerBlock = static_cast<int>((*game)["chipFactorys"].size());

  int machinesMade = 0;
  for (const std::string& p : pads)
    if (engine::Json* o = FindRoot(scene, p); o && IsMachinePad(*o)) machinesMade++;
  int employeesMade = static_cast<int>(staff.size());

  constexpr float kBlockX = 40, kBlockZ = 58;
  constexpr int kColumns = 4;
  std::vector<engine::Json> added;
  int block = 1;
  for (; machinesMade < machines || employeesMade < employees; ++block) {
    const float dx = kBlockX * static_cast<float>(block % kColumns), dz = kBlockZ * static_cast<float>(block / kColumns);
    auto copy = [&](const std::string& name, const std::string& newName) {
      engine::Json o = *FindRoot(scene, name);
      RenamePaths(o, name, newName);
      o["name"] = newName;
      auto pos = o.value("position", std::vector<float>{0, 0, 0});
      o["position"] = {pos[0] + dx, pos[1], pos[2] + dz};
      if (o.contains("components")) {
        auto& comps = o["components"];
        for (auto it = comps.begin(); it != comps.end();) {
          const std::string type = it->value("type", "");
          if (type == "Location" || type == "RedLines") it = comps.erase(it);
          else ++it;
        }
      }
      added.push_back(std::move(o));
    };
    bool madeFactory = false;
    for (std::size_t i = 0; i < pads.size(); ++i) {
      engine::Json* o = FindRoot(scene, pads[i]);
      if (!o || machinesMade >= machines) continue;
      const bool isMachine = IsMachinePad(*o);
      const std::string name = "Pad" + std::to_string(block) + "_" + std::to_string(i);
      copy(pads[i], name);
      (*game)["slotViews"].push_back(name);
      if (isMachine) machinesMade++;
      else {
        (*game)["chipFactorys"].push_back(name + "/ChipMachine");
        madeFactory = true;
      }
    }
    for (std::size_t i = 0; i < supplies.size() && madeFactory; ++i) {
      const std::string name = supplies[i] + " " + std::to_string(block);
      copy(supplies[i], name);
      (*game)["getBoxPos"].push_back(name + boxPos[i].substr(supplies[i].size()));
    }
    for (std::size_t i = 0; i < staff.size() && employeesMade < employees; ++i) {
      const std::string name = "EmployeePad" + std::to_string(block) + "_" + std::to_string(i);
      copy(staff[i], name);
      engine::Json& pad = added.back();
      if (engine::Json* view = FindComponent(pad, "BotSlotView")) {
        // Factory employees work two factories and one supply each, machine employees one
        // factory each: number them into this block's share of Game's lists.
        const int k = view->value("FactoryBotNumber", 1);
        const bool factoryWorker = (*view)["botData"].value("type", 0) == 1;
        (*view)["FactoryBotNumber"] = factoryWorker ? k + block * static_cast<int>(supplies.size())
                                                    : k + block * factoriesPerBlock;
      }
      (*game)["botSlotViews"].push_back(name);
      employeesMade++;
    }
  }
  for (auto& o : added) scene["objects"].push_back(std::move(o));

  // The floor grows to cover every block; the crowd takes every walker. (Adding objects may have
  // moved the floor's entry.)
  floor = FindRoot(scene, "Floor");
  const int rows = (block - 1) / kColumns + 1;
  const int columns = std::min(block, kColumns);
  auto pos = floor->value("position", std::vector<float>{0, 0, 0});
  auto scale = floor->value("scale", std::vector<float>{1, 1, 1});
  const float extraX = kBlockX * static_cast<float>(columns - 1), extraZ = kBlockZ * static_cast<float>(rows - 1);
  (*floor)["position"] = {pos[0] + extraX / 2, pos[1], pos[2] + extraZ / 2};
  (*floor)["scale"] = {scale[0] + extraX, scale[1], scale[2] + extraZ};
  if (engine::Json* nav = FindComponent(*floor, "NavSettings")) (*nav)["maxAgents"] = 2048;
  else scene["objects"].push_back({{"name", "Navigation"}, {"components", {{{"type", "NavSettings"}, {"maxAgents", 2048}}}}});

  std::ofstream out(outPath);
  out << scene.dump();
  if (!out) {
    error = "cannot write " + outPath;
    return false;
  }
  return true;
}

// Writes the save of a park that has everything: each pad of the scene's Game gets a record of
// its own type at its top level, each employee pad a hired employee; every area is open and the
// tutorial is done. The App must be current.
inline bool WriteFullParkSave(const std::string& scenePath, std::string& error) {
  engine::Json scene;
  const std::string file = engine::Resources::Resolve(scenePath);
  if (!ReadJsonFile(file, scene)) {
    error = "cannot read " + file;
    return false;
  }
  auto catalogue = park::GameResource::Instance();
  if (!catalogue) {
    error = "no resource catalogue";
    return false;
  }
  park::GameData data;
  data.money = 1e9;
  std::set<int> areas;
  for (auto& o : scene["objects"]) {
    if (engine::Json* area = FindComponent(o, "Location")) areas.insert(area->value("ID", 0));
    for (const char* type : {"SlotFactoryView", "SlotMachineView"})
      if (engine::Json* view = FindComponent(o, type)) {
        auto kind = static_cast<park::SlotData::Type>((*view)["slotData"].value("type", 0));
        auto resource = catalogue->SlotResourceWithType(kind);
        const int top = resource ? resource->LevelCount() - 1 : 1;
        data.slotDatas.emplace_back(kind, top, 0.0);
      }
    if (engine::Json* view = FindComponent(o, "BotSlotView"))
      data.botDatas.emplace_back(static_cast<park::BotType>((*view)["botData"].value("type", 0)), 1, 0.0);
  }
  park::Settings::SetGameData(data);
  for (int id : areas) engine::App::Current().prefs().SetInt(park::Location::kOpenKeyPrefix + std::to_string(id), 1);
  engine::App::Current().prefs().SetInt("TrainingCompleted", 1);
  return true;
}

// One park, booted headless the way the game boots it, with a store on disk.
class Park {
 public:
  Park() {
    engine::Log::SetConsoleLevel(engine::LogLevel::Error);
    ResetStatics();
    engine::Clock::SetNowForTests(*engine::DateTime::FromParts(2026, 12, 1, 9, 0, 0, 0, 0));
  }
  ~Park() {
    pilot_.reset();
    if (app_) app_->Quit();
    app_.reset();
    ResetStatics();
    engine::Clock::ClearOverride();
  }
  Park(const Park&) = delete;
  Park& operator=(const Park&) = delete;

  // Opens the store, writes the full-park save when asked, loads the scene and runs its first
  // frame.
  bool Boot(const std::string& scenePath, bool fullSave, std::string& error) {
    engine::AppOptions options;
    options.dataDir = dir_.path;
    options.seed = 7;
    app_ = std::make_unique<engine::App>(options);
    if (!app_->prefs().IsPersistent()) {
      error = "the store cannot be opened in " + dir_.path;
      return false;
    }
    engine::App* app = app_.get();
    app_->realtime = [app] { return app->time().unscaledTime; };  // autosave by game time, as the sim does
    if (fullSave && !WriteFullParkSave(scenePath, error)) return false;
    if (!app_->LoadScene(scenePath, &error)) return false;
    app_->Frame();
    return true;
  }

  // Every visitor of the pool walks, the reserve included, and `extra` more join it.
  int ActivateVisitors(int extra) {
    park::GameLoader* loader = park::GameLoader::Instance.Get();
    auto catalogue = park::GameResource::Instance();
    if (!loader || !catalogue || !catalogue->customerPrefab) return 0;
    engine::SceneObject* templ = catalogue->customerPrefab.Get();
    const engine::Vec3 start = loader->customerStart ? loader->customerStart->position() : engine::Vec3(0);
    for (int i = 0; i < extra; ++i) {
      engine::SceneObject* v = app_->scene().Instantiate(*templ, start, engine::Quat(1, 0, 0, 0));
      if (v) loader->customers.emplace_back(v);
    }
    int active = 0;
    for (auto& v : loader->customers)
      if (engine::SceneObject* o = v.Get()) {
        o->SetActive(true);
        active++;
      }
    return active;
  }

  void UseAutopilot() { pilot_ = std::make_unique<park::Autopilot>(*app_); }

  // One frame as the headless simulation plays it.
  void Frame() {
    if (pilot_) pilot_->Tick();
    app_->Frame();
  }
  void RunSeconds(double seconds) {
    for (int i = 0, n = static_cast<int>(seconds * 60); i < n; ++i) Frame();
  }

  engine::App& app() { return *app_; }
  const engine::LogCapture& log() const { return log_; }
  const std::string& dataDir() const { return dir_.path; }

 private:
  static void ResetStatics() {
    park::GameManager::SetState(park::GameState::None);
    park::GameResource::SetInstance(nullptr);
  }

  TempDir dir_;
  engine::LogCapture log_;
  std::unique_ptr<engine::App> app_;
  std::unique_ptr<park::Autopilot> pilot_;
};

}  // namespace bench
