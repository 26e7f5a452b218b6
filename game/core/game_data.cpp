/*
 * Changes the player's record and has it saved after each accepted change. The three money
 * operations compute a new balance and hand it to SetBalance, the one place here that checks,
 * stores, announces and saves it.
 */
#include "game/core/game_data.hpp"

#include <cmath>

#include "engine/core/log.hpp"
#include "game/core/event_dispatcher.hpp"
#include "game/core/game.hpp"
#include "game/core/number_format.hpp"
#include "game/core/stored_form.hpp"

namespace park {

// The balance is stored before the event goes out, so a handler that reads the record sees the new
// value. The save writes the record held by Game, so these operations are meant for that one and
// not for a copy.
bool GameData::SetBalance(SecuredDouble next, const char* operation, SecuredDouble value) {
  if (!std::isfinite(next.Value())) {
    engine::Log::Error(std::string("[GameData] ") + operation + " of " + FormatGeneral(value) + " refused: the balance " +
                       FormatGeneral(money) + " would become " + FormatGeneral(next) + ", which is not a finite number");
    return false;
  }
  money = next;
  EventDispatcher::Instance().Dispatch(EventKey::OnCoinChanged, std::any(money));
  Game::SaveLiveRecord();
  return true;
}

void GameData::AddMoney(SecuredDouble value) { SetBalance(money + value, "AddMoney", value); }

// With a balance of 50, spending 80 is accepted here and leaves -30; SpentCoin would return false
// and leave 50.
void GameData::SpendCoin(SecuredDouble value) { SetBalance(money - value, "SpendCoin", value); }

bool GameData::SpentCoin(SecuredDouble value) {
  // An exact match is enough: 50 pays for 50 and leaves 0.
  if (!(money >= value)) return false;
  return SetBalance(money - value, "SpentCoin", value);
}

void GameData::AddPerson(const BotData& botData) {
  botDatas.push_back(botData);
  Game::SaveLiveRecord();
}

void GameData::WriteJson(JsonWriter& out) const { WriteStored(*this, out); }

bool GameData::ReadJson(const engine::Json& in, const std::string& path, std::vector<std::string>& problems) {
  return ReadStored(*this, in, path, problems, UnknownMembers::Report);
}

}  // namespace park
