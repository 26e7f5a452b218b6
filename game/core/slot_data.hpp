#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/reflect/fields.hpp"
#include "game/core/secured_double.hpp"

namespace park {

class JsonWriter;

// The saved state of one station slot: what it holds, its level and what its next purchase
// still costs. Its pad is the only writer of level and cost.
class SlotData {
 public:
  enum class Type : std::int32_t { ChipFactory = 0, CardFactory = 1, ChipMachine = 2, CardMachine = 3 };

  Type type = Type::ChipFactory;
  std::int32_t level = 0;  // 0: not bought yet
  SecuredDouble cost;      // still to pay: the unlock at level 0, else the next upgrade

  SlotData() = default;
  SlotData(Type t, std::int32_t l, SecuredDouble c) : type(t), level(l), cost(c) {}

  bool Unlocked() const { return level > 0; }
  // Position in the live record's station list; -1 when this is not one of its records.
  int Index() const;

  // Pays `value` off the cost while any is owed; saves.
  void SpendCost(SecuredDouble value);
  // One level up: tells the daily quests, saves, then announces UPGRADE.
  void Upgrade();

  void Describe(engine::Fields& f) {
    f("type", type);
    f("level", level);
    f("cost", cost);
  }
  void WriteJson(JsonWriter& out) const;
  // False when `in` is not an object. A member of the wrong kind keeps a new record's value and
  // is named in `problems` after `path`.
  bool ReadJson(const engine::Json& in, const std::string& path, std::vector<std::string>& problems);
};

}  // namespace park
