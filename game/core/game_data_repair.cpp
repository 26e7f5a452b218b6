#include "game/core/game_data_repair.hpp"

#include "game/core/game_resource.hpp"
#include "game/core/number_format.hpp"

namespace park {

namespace {

bool KnownType(SlotData::Type type) {
  switch (type) {
    case SlotData::Type::ChipFactory:
    case SlotData::Type::CardFactory:
    case SlotData::Type::ChipMachine:
    case SlotData::Type::CardMachine: return true;
  }
  return false;
}

bool KnownType(BotType type) { return type == BotType::Machine || type == BotType::Factory; }

// The default record fixes how many station and employee pads the park has and what each holds:
// a list is cut or filled to its length, and a record of the wrong type on a pad (one the game
// does not know, or one of another kind than the pad's) takes the default entry. A default list
// that is empty is the catalogue's fault; the stored list is then left as it is rather than lost.
template <class R>
void RepairList(std::deque<R>& list, const std::deque<R>& base, const char* record, const char* kind,
                std::vector<std::string>& changes) {
  if (base.empty()) return;
  if (list.size() > base.size()) {
    changes.push_back(std::to_string(list.size()) + " " + record + "s for the default record's " + std::to_string(base.size()) +
                      "; the " + std::to_string(list.size() - base.size()) + " past them are dropped");
    list.resize(base.size());
  } else if (list.size() < base.size()) {
    changes.push_back(std::to_string(list.size()) + " " + record + "s for the default record's " + std::to_string(base.size()) +
                      "; the missing " + std::to_string(base.size() - list.size()) + " take the default record's entries");
    list.insert(list.end(), base.begin() + static_cast<std::ptrdiff_t>(list.size()), base.end());
  }
  for (std::size_t i = 0; i < list.size(); ++i) {
    const std::string name = std::string(record) + " " + std::to_string(i);
    const std::string type = std::to_string(static_cast<std::int32_t>(list[i].type));
    if (!KnownType(list[i].type))
      changes.push_back(name + " has the " + kind + " type " + type +
                        ", which the game does not know; the default record's entry takes its place");
    else if (list[i].type != base[i].type)
      changes.push_back(name + " has the " + kind + " type " + type + " on a pad of type " +
                        std::to_string(static_cast<std::int32_t>(base[i].type)) + "; the default record's entry takes its place");
    else
      continue;
    list[i] = base[i];
  }
}

}  // namespace

std::vector<std::string> RepairGameData(GameData& data, const GameResource& catalogue) {
  std::vector<std::string> changes;
  if (data.money < 0) {
    changes.push_back("the balance " + FormatGeneral(data.money) + " is below zero; it is set to 0");
    data.money = SecuredDouble(0.0);
  }

  const GameData& base = catalogue.gameDataBase;
  RepairList(data.slotDatas, base.slotDatas, "station record", "station", changes);
  RepairList(data.botDatas, base.botDatas, "employee record", "employee", changes);

  for (std::size_t i = 0; i < data.slotDatas.size(); ++i) {
    SlotData& slot = data.slotDatas[i];
    const std::string name = "station record " + std::to_string(i);
    if (slot.level < 0) {
      changes.push_back(name + " has the level " + std::to_string(slot.level) + "; it is set to 0");
      slot.level = 0;
    }
    if (auto resource = catalogue.SlotResourceWithType(slot.type)) {
      const std::int32_t top = resource->LevelCount() > 0 ? resource->LevelCount() - 1 : 0;
      if (slot.level > top) {
        changes.push_back(name + " has the level " + std::to_string(slot.level) + ", past its table; it is set to the top level " +
                          std::to_string(top));
        slot.level = top;
      }
    }
  }
  for (std::size_t i = 0; i < data.botDatas.size(); ++i) {
    BotData& bot = data.botDatas[i];
    if (bot.level < 0) {
      changes.push_back("employee record " + std::to_string(i) + " has the level " + std::to_string(bot.level) + "; it is set to 0");
      bot.level = 0;
    }
  }
  return changes;
}

}  // namespace park
