/*
 * Maps the core's preference keys onto PrefStore: the game record as JSON, the level numbers as
 * integers that read 0 until set.
 */
#include "game/core/settings.hpp"

#include "game/core/pref_store.hpp"

namespace park {

std::optional<park::GameData> Settings::GameData(std::string* backupKey) {
  return PrefStore::Get<park::GameData>(GAME_DATA, "the default game record", backupKey);
}

void Settings::SetGameData(const park::GameData& data) { PrefStore::Set(GAME_DATA, data); }

int Settings::CurrentLevel() { return PrefStore::GetInt(CURRENT_LEVEL, 0); }

void Settings::SetCurrentLevel(int level) {
  PrefStore::SetInt(CURRENT_LEVEL, level);
  // The maximum only rises here: setting level 3 after 7 leaves it at 7.
  if (LevelMax() < level) SetLevelMax(level);
}

int Settings::LevelMax() { return PrefStore::GetInt(LEVEL_MAX, 0); }
void Settings::SetLevelMax(int level) { PrefStore::SetInt(LEVEL_MAX, level); }

}  // namespace park
