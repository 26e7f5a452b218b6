/*
 * Loads the stored game record when the managers are initialised, repairs it against the resource
 * catalogue and from then on holds it as the live record. Init must run before anything reads
 * gameData, and the frame's Init brings that about. Changes are made in memory and reach the store
 * only through Save, which writes the whole record.
 */
#include "game/core/game.hpp"

#include <string>

#include "engine/core/log.hpp"
#include "engine/reflect/registry.hpp"
#include "engine/scene/scene.hpp"
#include "game/core/game_data_repair.hpp"
#include "game/core/game_manager.hpp"
#include "game/core/game_resource.hpp"
#include "game/core/pref_store.hpp"
#include "game/core/settings.hpp"

namespace park {

// Starts right after the frame, before the stations and visitors that read its record.
JP_REGISTER_COMPONENT(Game, -50);

Game* Game::Instance() {
  if (!instance) {
    // On the first request this call can run the frame's Init, and with it the Init of the
    // managers it lists, so the record may be loaded before this returns.
    GameManager* frame = GameManager::Instance();
    if (!frame) return nullptr;
    Game* game = frame->GetManager<Game>();
    if (!game) {
      engine::Log::Error("Manager not found");
      return nullptr;
    }
    instance = game;
  }
  return instance.Get();
}

void Game::SaveLiveRecord() {
  if (Game* game = Instance()) game->Save();
  else engine::Log::Error("[Game] No Game manager: the game record was not saved");
}

void Game::Init() {
  std::string backup;
  std::optional<GameData> stored = Settings::GameData(&backup);
  auto catalogue = GameResource::Instance();
  if (!stored) {
    if (catalogue) {
      // The default is written and then read back, so a first start takes the same reading path as
      // later ones.
      Settings::SetGameData(catalogue->gameDataBase);
      stored = Settings::GameData();
    } else {
      engine::Log::Error("[Game] No resource catalogue: the game starts from an empty record");
    }
  }
  gameData = stored ? std::move(*stored) : GameData();
  // Without a catalogue there is nothing to repair against; this return also skips the save at the
  // end.
  if (!catalogue) return;
  const std::vector<std::string> changes = RepairGameData(gameData, *catalogue);
  for (const std::string& change : changes) engine::Log::Warning("[Game] The stored game record: " + change);
  // The save below overwrites the stored text; what the player had stays readable.
  if (!changes.empty() && backup.empty()) {
    // Copied before Save replaces the text under the same key. The returned name also makes backup
    // non-empty, which triggers that save; a record that loads without a backup and needs no
    // repair is not rewritten.
    backup = PrefStore::CopyAside(Settings::GAME_DATA, PrefStore::GetString(Settings::GAME_DATA));
    engine::Log::Warning("[Game] The stored game record before its repair is kept under \"" + backup + "\"");
  }
  // What the game plays from is what the store holds from now on.
  if (!backup.empty()) Save();
}

void Game::Save() { Settings::SetGameData(gameData); }

void Game::OnStart() {
  if (GameManager* frame = GameManager::Instance()) frame->StartGame();
  // The player is looked up after StartGame has run on the managers, so their StartGame can't
  // count on Player being set.
  engine::SceneObject* player = scene() ? scene()->FindWithTag("Player") : nullptr;
  Player = player ? &player->transform() : nullptr;
  if (!player) engine::Log::Warning("[Game] No object tagged \"Player\" in the scene");
}

}  // namespace park
