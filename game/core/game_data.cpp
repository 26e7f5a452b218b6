#include "game/core/game_data.hpp"

#include <cmath>

#include "engine/core/log.hpp"
#include "game/core/event_dispatcher.hpp"
#include "game/core/game.hpp"
#include "game/core/json_writer.hpp"
#include "game/core/number_format.hpp"
#include "game/core/pref_store.hpp"

namespace park {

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

void GameData::SpendCoin(SecuredDouble value) { SetBalance(money - value, "SpendCoin", value); }

bool GameData::SpentCoin(SecuredDouble value) {
  if (!(money >= value)) return false;
  return SetBalance(money - value, "SpentCoin", value);
}

void GameData::AddPerson(const BotData& botData) {
  botDatas.push_back(botData);
  Game::SaveLiveRecord();
}

void GameData::WriteJson(JsonWriter& out) const {
  out.BeginObject();
  out.Key("money");
  money.WriteJson(out);
  out.Key("botDatas");
  out.BeginArray();
  for (const BotData& b : botDatas) b.WriteJson(out);
  out.EndArray();
  out.Key("slotDatas");
  out.BeginArray();
  for (const SlotData& s : slotDatas) s.WriteJson(out);
  out.EndArray();
  out.EndObject();
}

namespace {
// An element that is not a record keeps its place as a new record: list positions belong to pads.
template <class R>
void ReadList(const engine::Json& in, const std::string& name, std::deque<R>& list, std::vector<std::string>& problems) {
  if (!in.is_array()) {
    problems.push_back(name);
    return;
  }
  list.clear();
  for (std::size_t i = 0; i < in.size(); ++i) {
    const std::string path = name + "[" + std::to_string(i) + "]";
    R& record = list.emplace_back();
    if (!record.ReadJson(in[i], path + ".", problems)) problems.push_back(path);
  }
}
}  // namespace

bool GameData::ReadJson(const engine::Json& in, const std::string& path, std::vector<std::string>& problems) {
  if (!in.is_object()) return false;
  for (const auto& [name, value] : in.items())
    if (name != "money" && name != "botDatas" && name != "slotDatas") problems.push_back(path + name + PrefStore::kUnknownMember);
  if (auto it = in.find("money"); it != in.end())
    if (!money.ReadJson(*it)) problems.push_back(path + "money");
  if (auto it = in.find("botDatas"); it != in.end()) ReadList(*it, path + "botDatas", botDatas, problems);
  if (auto it = in.find("slotDatas"); it != in.end()) ReadList(*it, path + "slotDatas", slotDatas, problems);
  return true;
}

}  // namespace park
