#pragma once
#include <deque>
#include <string>
#include <vector>

#include "engine/reflect/json_fwd.hpp"
#include "game/core/bot_data.hpp"
#include "game/core/secured_double.hpp"
#include "game/core/slot_data.hpp"

namespace park {

class JsonWriter;

// The player's whole progress: the balance and one record per employee slot and station slot.
// Game holds the live one; every change below saves it at once.
class GameData {
 public:
  SecuredDouble money;
  std::deque<BotData> botDatas;    // position = the employee pad's position in Game.botSlotViews
  std::deque<SlotData> slotDatas;  // position = the station pad's position in Game.slotViews

  int BotCount() const { return static_cast<int>(botDatas.size()); }
  int SlotCount() const { return static_cast<int>(slotDatas.size()); }

  // Each announces OnCoinChanged with the new balance, then saves. A change that would leave a
  // balance that is not a finite number is refused (logged; nothing announced or saved).
  void AddMoney(SecuredDouble value);
  void SpendCoin(SecuredDouble value);  // no check against the balance
  // Pays only when the balance covers `value`; false (and nothing happens) otherwise.
  bool SpentCoin(SecuredDouble value);
  void AddPerson(const BotData& botData);

  // The catalogue's default record and the store both read this; the store writes the members in
  // this order.
  template <class F>
  void Describe(F& f) {
    f("money", money);
    f("botDatas", botDatas);
    f("slotDatas", slotDatas);
  }
  // {"money":{...},"botDatas":[...],"slotDatas":[...]}
  void WriteJson(JsonWriter& out) const;
  bool ReadJson(const engine::Json& in, const std::string& path, std::vector<std::string>& problems);

 private:
  bool SetBalance(SecuredDouble next, const char* operation, SecuredDouble value);
};

}  // namespace park
