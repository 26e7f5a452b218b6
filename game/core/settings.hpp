#pragma once
#include <optional>
#include <string>

#include "game/core/game_data.hpp"

namespace park {

// The preference keys of the core.
class Settings {
 public:
  static inline const std::string GAME_DATA = "GAME_DATA";
  static inline const std::string CURRENT_LEVEL = "CURRENT_LEVEL";
  static inline const std::string LEVEL_MAX = "LEVEL_MAX";

  // A new record parsed from the stored entry; null when there is none (or it is empty). An
  // unreadable entry is backed up and reported, then counts as missing, so the game starts from
  // the default record.
  // `backupKey`, when given, receives the key of a copy of the stored text made because it could
  // not be read whole (empty when none was made).
  static std::optional<park::GameData> GameData(std::string* backupKey = nullptr);
  static void SetGameData(const park::GameData& data);

  static int CurrentLevel();
  // Also raises LevelMax to `level` when it is smaller.
  static void SetCurrentLevel(int level);
  static int LevelMax();
  static void SetLevelMax(int level);
};

}  // namespace park
