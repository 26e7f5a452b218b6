#include "game/core/slot_data.hpp"

#include "engine/core/log.hpp"
#include "game/core/event_dispatcher.hpp"
#include "game/core/game.hpp"
#include "game/core/json_read.hpp"
#include "game/core/json_writer.hpp"

namespace park {

int SlotData::Index() const {
  Game* game = Game::Instance();
  if (!game) return -1;
  const auto& list = game->gameData.slotDatas;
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
  if (levelRaised) {
    levelRaised(level);
  } else {
    static bool reported = false;
    if (!reported) {
      reported = true;
      engine::Log::Warning("[SlotData] No daily quest board watches station levels");
    }
  }
  Game::SaveLiveRecord();
  EventDispatcher::Instance().Dispatch(EventKey::UPGRADE);
}

void SlotData::WriteJson(JsonWriter& out) const {
  out.BeginObject();
  out.Key("type");
  out.Int(static_cast<std::int64_t>(type));
  out.Key("level");
  out.Int(level);
  out.Key("cost");
  cost.WriteJson(out);
  out.EndObject();
}

bool SlotData::ReadJson(const engine::Json& in, const std::string& path, std::vector<std::string>& problems) {
  if (!in.is_object()) return false;
  if (auto it = in.find("type"); it != in.end()) {
    std::int32_t t = 0;
    if (ReadInt32(*it, t)) type = static_cast<Type>(t);
    else problems.push_back(path + "type");
  }
  if (auto it = in.find("level"); it != in.end())
    if (!ReadInt32(*it, level)) problems.push_back(path + "level");
  if (auto it = in.find("cost"); it != in.end())
    if (!cost.ReadJson(*it)) problems.push_back(path + "cost");
  return true;
}

}  // namespace park
