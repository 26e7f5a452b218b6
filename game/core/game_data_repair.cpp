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

}  // namespace

std::vector<std::string> RepairGameData(GameData& data, const GameResource& catalogue) {
  std::vector<std::string> changes;
  if (data.money < 0) {
    changes.push_back("the balance " + FormatGeneral(data.money) + " is below zero; it is set to 0");
    data.money = SecuredDouble(0.0);
  }

  const GameData& base = catalogue.gameDataBase;
  for (std::size_t i = 0; i < data.slotDatas.size();) {
    SlotData& slot = data.slotDatas[i];
    const std::string name = "station record " + std::to_string(i);
    if (!KnownType(slot.type)) {
      const std::string type = std::to_string(static_cast<std::int32_t>(slot.type));
      if (i < base.slotDatas.size()) {
        changes.push_back(name + " has the station type " + type +
                          ", which the game does not know; the default record's entry takes its place");
        slot = base.slotDatas[i];
      } else {
        changes.push_back(name + " has the station type " + type +
                          ", which the game does not know, and lies past the default record; it is dropped");
        data.slotDatas.erase(data.slotDatas.begin() + static_cast<std::ptrdiff_t>(i));
        continue;
      }
    }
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
    ++i;
  }

  for (std::size_t i = 0; i < data.botDatas.size();) {
    BotData& bot = data.botDatas[i];
    const std::string name = "employee record " + std::to_string(i);
    if (!KnownType(bot.type)) {
      const std::string type = std::to_string(static_cast<std::int32_t>(bot.type));
      if (i < base.botDatas.size()) {
        changes.push_back(name + " has the employee type " + type +
                          ", which the game does not know; the default record's entry takes its place");
        bot = base.botDatas[i];
      } else {
        changes.push_back(name + " has the employee type " + type +
                          ", which the game does not know, and lies past the default record; it is dropped");
        data.botDatas.erase(data.botDatas.begin() + static_cast<std::ptrdiff_t>(i));
        continue;
      }
    }
    if (bot.level < 0) {
      changes.push_back(name + " has the level " + std::to_string(bot.level) + "; it is set to 0");
      bot.level = 0;
    }
    ++i;
  }
  return changes;
}

}  // namespace park
