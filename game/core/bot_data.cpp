/*
 * Charges and levels up one employee slot, saving the live record after each change, and hands
 * JSON reading and writing to the shared stored-form helpers.
 */
#include "game/core/bot_data.hpp"

#include "game/core/event_dispatcher.hpp"
#include "game/core/game.hpp"
#include "game/core/stored_form.hpp"

namespace park {

// Matches by address, not by value, so a copy of a listed record yields -1 even when its contents
// are equal.
int BotData::Index() const {
  Game* game = Game::Instance();
  if (!game) return -1;
  const auto& list = game->gameData.botDatas;
  for (std::size_t i = 0; i < list.size(); ++i)
    if (&list[i] == this) return static_cast<int>(i);
  return -1;
}

void BotData::SpendCost(SecuredDouble value) {
  // Once nothing is owed, a payment changes nothing and triggers no save.
  if (cost > 0) {
    cost = cost - value;
    Game::SaveLiveRecord();
  }
}

void BotData::Upgrade() {
  level++;
  Game::SaveLiveRecord();
  EventDispatcher::Instance().Dispatch(EventKey::UPGRADE);
}

void BotData::WriteJson(JsonWriter& out) const { WriteStored(*this, out); }

bool BotData::ReadJson(const engine::Json& in, const std::string& path, std::vector<std::string>& problems) {
  return ReadStored(*this, in, path, problems);
}

}  // namespace park
