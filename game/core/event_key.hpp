#pragma once
#include <cstdint>

namespace park {

// What the event hub carries; handlers are filed under the number.
enum class EventKey : std::int32_t {
  OnApplicationPause = 0,
  OnApplicationResume = 1,
  OnCoinChanged = 2,  // payload: the new balance (SecuredDouble)
  OnGemChanged = 3,
  MANAGER_INIT = 4,
  MANAGER_LOSE = 5,
  MANAGER_REPLAY = 6,
  MANAGER_NEXT = 7,
  MANAGER_STARTGAME = 8,
  MANAGER_WIN = 9,
  MANAGER_REVIVE = 10,
  SFX_CHANGE = 11,    // payload: the new effects setting (bool)
  SOUND_CHANGE = 12,  // payload: the new music setting (bool)
  LOAD_LEVEL = 13,
  UPGRADE = 14,       // a station or an employee went up a level; no payload
};

}  // namespace park
