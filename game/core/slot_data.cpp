/*
 * Changes to a station slot's level and cost are made on the record itself and saved at once; the
 * JSON form is left to the level-record helpers.
 */
#include "game/core/slot_data.hpp"

#include "game/core/event_dispatcher.hpp"
#include "game/core/game.hpp"
#include "game/core/json_read.hpp"
#include "game/core/park_context.hpp"
#include "game/core/level_record_json.hpp"
#include "game/core/json_writer.hpp"

namespace park {

int SlotData::Index() const {
  Game* game = Game::Instance();
  if (!game) return -1;
  const auto& list = game->gameData.slotDatas;
  // Compares addresses, so a copy gives -1 even when its fields are equal.
  for (std::size_t i = 0; i < list.size(); ++i)
    if (&list[i] == this) return static_cast<int>(i);
  return -1;
}

void SlotData::SpendCost(SecuredDouble value) {
  if (cost > 0) {
    cost = cost - value;
    Game::SaveLiveRecord();
  }
}

void SlotData::Upgrade() {
  level++;
  // The level is already raised here, so the park context and the save both get the new one.
  if (ParkContext* park = ParkContext::Current()) park->LevelRaised(level);
  Game::SaveLiveRecord();
  EventDispatcher::Instance().Dispatch(EventKey::UPGRADE);
}

void SlotData::WriteJson(JsonWriter& out) const { WriteLevelRecordJson(*this, out); }

bool SlotData::ReadJson(const engine::Json& in, const std::string& path, std::vector<std::string>& problems) {
  return ReadLevelRecordJson(*this, in, path, problems);
}

}  // namespace park
