// The saved record as the store hands it to the game: any text under "GAME_DATA". Whatever the
// text, reading it never crashes; a record that reads back writes the same text twice; the
// game boots on it with records that every pad can serve.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine.hpp"
#include "fuzz_support.hpp"
#include "game/characters/bot_slot_view.hpp"
#include "game/core/game.hpp"
#include "game/core/game_data_repair.hpp"
#include "game/core/game_manager.hpp"
#include "game/core/game_resource.hpp"
#include "game/core/json_writer.hpp"
#include "game/core/pref_store.hpp"
#include "game/core/settings.hpp"
#include "game/economy/slot_view.hpp"

namespace {

std::string Write(const park::GameData& data) {
  std::string text;
  park::JsonWriter writer(text);
  data.WriteJson(writer);
  return text;
}

// What every pad and label does with a record: format its amounts and look its level up.
void Touch(const park::GameData& data) {
  (void)data.money.FormattedString();
  for (const auto& s : data.slotDatas) (void)s.cost.FormattedString();
  for (const auto& b : data.botDatas) (void)b.cost.RoundedString();
}

// A pad that indexes the catalogue's table with its record, as the station pads do.
class TablePad : public park::SlotView {
  JP_COMPONENT(TablePad)
 public:
  void Initialize(park::SlotData& data) override {
    auto resource = park::GameResource::Instance()->SlotResourceWithType(data.type);
    if (data.level < 0) fuzz::Broken("a station pad got a negative level");
    if (resource && resource->LevelCount() > 0 && data.level >= resource->LevelCount())
      fuzz::Broken("a station pad got a level past its table");
    if (static_cast<std::int32_t>(data.type) < 0 || static_cast<std::int32_t>(data.type) > 3)
      fuzz::Broken("a station pad got an unknown type");
  }
};

class TableBotPad : public park::BotSlotView {
  JP_COMPONENT(TableBotPad)
 public:
  void Initialize(park::BotData& data) override {
    if (!park::GameResource::Instance()->BotResource(data.type)) fuzz::Broken("an employee pad got an unknown type");
    if (data.level < 0) fuzz::Broken("an employee pad got a negative level");
  }
};

std::shared_ptr<park::GameResource> Catalogue() {
  static std::shared_ptr<park::GameResource> catalogue = [] {
    std::string error;
    auto c = engine::Resources::Load<park::GameResource>(park::GameResource::kPath, &error);
    if (!c) fuzz::Broken("the shipped catalogue does not load");
    return c;
  }();
  return catalogue;
}

void BootOn(const std::string& text) {
  engine::App app;
  park::GameManager::SetState(park::GameState::None);
  park::GameResource::SetInstance(Catalogue());
  park::PrefStore::SetString(park::Settings::GAME_DATA, text);
  engine::Scene& scene = app.scene();
  scene.BeginBuild();
  engine::SceneObject* root = scene.CreateObject("Managers");
  auto* frame = root->AddComponent<park::GameManager>();
  auto* game = scene.CreateObject("Game", &root->transform())->AddComponent<park::Game>();
  frame->managers = {game};
  for (int i = 0; i < 12; ++i) game->slotViews.emplace_back(scene.CreateObject("Pad")->AddComponent<TablePad>());
  for (int i = 0; i < 4; ++i) game->botSlotViews.emplace_back(scene.CreateObject("BotPad")->AddComponent<TableBotPad>());
  scene.EndBuild();
  app.RunFrames(2);
  if (!std::isfinite(game->gameData.money.Value()) || game->gameData.money < 0) fuzz::Broken("the live balance is not sound");
  Touch(game->gameData);
  game->gameData.AddMoney(1);
  park::GameResource::SetInstance(nullptr);
}

}  // namespace

JP_REGISTER_COMPONENT(TablePad);
JP_REGISTER_COMPONENT(TableBotPad);

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::QuietLog();
  engine::Resources::SetContentDir(JP_CONTENT_DIR);  // the shipped catalogue
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);

  // Read as the store reads a record, within the same limits.
  engine::Json json;
  std::string error;
  if (engine::ParseJson(text, json, error, park::PrefStore::kMaxRecordBytes)) {
    park::GameData record;
    std::vector<std::string> problems;
    if (record.ReadJson(json, "", problems)) {
      Touch(record);
      const std::string once = Write(record);
      engine::Json back;
      park::GameData again;
      problems.clear();
      if (!engine::ParseJson(once, back, error) || !again.ReadJson(back, "", problems) || !problems.empty())
        fuzz::Broken("a written record does not read back");
      if (Write(again) != once) fuzz::Broken("a record does not write the same text twice");
      park::GameData repaired = again;
      park::RepairGameData(repaired, *Catalogue());
      if (!park::RepairGameData(repaired, *Catalogue()).empty()) fuzz::Broken("a repaired record needs repairs");
    }
  }
  BootOn(text);
  return 0;
}
