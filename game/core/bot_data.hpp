#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/reflect/json_fwd.hpp"
#include "game/core/bot_type.hpp"
#include "game/core/secured_double.hpp"

namespace park {

class JsonWriter;

// The saved state of one employee slot.
class BotData {
 public:
  BotType type = BotType::Machine;
  std::int32_t level = 0;  // 0: not hired yet
  SecuredDouble cost;      // still owed on the next hire or upgrade

  BotData() = default;
  explicit BotData(BotType t) : type(t) {}
  BotData(BotType t, std::int32_t l, SecuredDouble c) : type(t), level(l), cost(c) {}

  bool Unlocked() const { return level > 0; }
  // Position in the live record's employee list; -1 when this is not one of its records.
  int Index() const;

  void SpendCost(SecuredDouble value);
  // One level up: saves, then announces UPGRADE.
  void Upgrade();

  // Content's level tables and the store both read this; the store writes the members in this order.
  template <class F>
  void Describe(F& f) {
    f("type", type);
    f("level", level);
    f("cost", cost);
  }
  void WriteJson(JsonWriter& out) const;
  bool ReadJson(const engine::Json& in, const std::string& path, std::vector<std::string>& problems);
};

}  // namespace park
