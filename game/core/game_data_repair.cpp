#include "game/core/game_data_repair.hpp"

#include <string_view>
#include <utility>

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

// What the change lines call a list's records and their types.
struct RecordWords {
  const char* record;
  const char* kind;
};
RecordWords WordsFor(const SlotData*) { return {"station record", "station"}; }
RecordWords WordsFor(const BotData*) { return {"employee record", "employee"}; }

void RepairLevel(SlotData& slot, const std::string& name, const GameResource& catalogue, std::vector<std::string>& changes) {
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

void RepairLevel(BotData& bot, const std::string& name, const GameResource&, std::vector<std::string>& changes) {
  if (bot.level < 0) {
    changes.push_back(name + " has the level " + std::to_string(bot.level) + "; it is set to 0");
    bot.level = 0;
  }
}

// The members of the default record, in its description's order.
struct MemberAddresses {
  std::vector<std::pair<const char*, const void*>> members;
  template <class T>
  void operator()(const char* name, T& value) {
    members.emplace_back(name, &value);
  }
};

// Walks the stored record's description beside the default record's: each member is repaired
// by what its type is (the balance, a list of station or employee records).
class Repairer {
 public:
  Repairer(const GameData& base, const GameResource& catalogue, std::vector<std::string>& changes)
      : catalogue_(catalogue), changes_(changes) {
    const_cast<GameData&>(base).Describe(base_);
  }

  template <class T>
  void operator()(const char* name, T& value) {
    if (next_ >= base_.members.size() || std::string_view(base_.members[next_].first) != name) return;
    Repair(value, *static_cast<const T*>(base_.members[next_++].second));
  }

 private:
  void Repair(SecuredDouble& balance, const SecuredDouble&) {
    if (balance < 0) {
      changes_.push_back("the balance " + FormatGeneral(balance) + " is below zero; it is set to 0");
      balance = SecuredDouble(0.0);
    }
  }

  template <class R>
  void Repair(std::deque<R>& list, const std::deque<R>& base) {
    const RecordWords words = WordsFor(static_cast<const R*>(nullptr));
    RepairList(list, base, words.record, words.kind, changes_);
    for (std::size_t i = 0; i < list.size(); ++i)
      RepairLevel(list[i], std::string(words.record) + " " + std::to_string(i), catalogue_, changes_);
  }

  const GameResource& catalogue_;
  std::vector<std::string>& changes_;
  MemberAddresses base_;
  std::size_t next_ = 0;
};

}  // namespace

std::vector<std::string> RepairGameData(GameData& data, const GameResource& catalogue) {
  std::vector<std::string> changes;
  Repairer repairer(catalogue.gameDataBase, catalogue, changes);
  data.Describe(repairer);
  return changes;
}

}  // namespace park
