#pragma once
// Records as a player's store holds them at different points of a game, for the stored-form
// fixtures beside this file (fixtures/stored/<name>.json holds each one's text).
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "game/core/game_data.hpp"
#include "game/meta/quest_progress.hpp"

namespace park_test {

struct GameDataSample {
  const char* name;
  park::GameData data;
};

struct QuestSample {
  const char* name;
  park::QuestProgress progress;
};

inline std::vector<GameDataSample> GameDataSamples() {
  using park::BotData;
  using park::BotType;
  using park::GameData;
  using park::SecuredDouble;
  using park::SlotData;
  using Type = SlotData::Type;
  std::vector<GameDataSample> samples;

  // The default park as a first start stores it: nothing bought, amounts under the first key.
  {
    GameData d;
    const std::int64_t k = SecuredDouble::kInitialKey;
    d.money = SecuredDouble(k, 200);
    const std::pair<BotType, double> bots[] = {
        {BotType::Factory, 100}, {BotType::Machine, 400}, {BotType::Factory, 6000}, {BotType::Machine, 9000}};
    for (const auto& [type, cost] : bots) d.botDatas.emplace_back(type, 0, SecuredDouble(k, cost));
    const std::pair<Type, double> slots[] = {
        {Type::ChipFactory, 50},    {Type::ChipMachine, 50},   {Type::ChipMachine, 150},  {Type::ChipFactory, 800},
        {Type::ChipMachine, 1200},  {Type::ChipMachine, 2000}, {Type::CardFactory, 4000}, {Type::CardMachine, 5000},
        {Type::CardMachine, 5000},  {Type::CardFactory, 10000}, {Type::CardMachine, 14000}, {Type::CardMachine, 20000}};
    for (const auto& [type, cost] : slots) d.slotDatas.emplace_back(type, 0, SecuredDouble(k, cost));
    samples.push_back({"fresh_park", d});
  }

  // An hour in: a fresh key, half the stations bought and upgraded, two employees hired, costs
  // with fractions from the level tables' growth.
  {
    GameData d;
    const std::int64_t k = 0x0004C2A7119E3B5D;
    d.money = SecuredDouble(k, 48213.75);
    d.botDatas.emplace_back(BotType::Factory, 3, SecuredDouble(k, 1732.5));
    d.botDatas.emplace_back(BotType::Machine, 1, SecuredDouble(k, 880.0));
    d.botDatas.emplace_back(BotType::Factory, 0, SecuredDouble(k, 6000.0));
    d.botDatas.emplace_back(BotType::Machine, 0, SecuredDouble(k, 9000.0));
    const struct {
      Type type;
      std::int32_t level;
      double cost;
    } slots[] = {{Type::ChipFactory, 6, 2318.4},   {Type::ChipMachine, 5, 1187.0625}, {Type::ChipMachine, 4, 975.3},
                 {Type::ChipFactory, 2, 1650.0},   {Type::ChipMachine, 1, 1440.0},    {Type::ChipMachine, 0, 2000.0},
                 {Type::CardFactory, 1, 4812.125}, {Type::CardMachine, 0, 1250.5},    {Type::CardMachine, 0, 5000.0},
                 {Type::CardFactory, 0, 10000.0},  {Type::CardMachine, 0, 14000.0},   {Type::CardMachine, 0, 20000.0}};
    for (const auto& s : slots) d.slotDatas.emplace_back(s.type, s.level, SecuredDouble(k, s.cost));
    samples.push_back({"mid_game_park", d});
  }

  // What a long or an edited game can leave: extreme keys and levels, negative zero, the
  // smallest and largest doubles, integers past what a double holds exactly, a type the game
  // does not know (the repair pass deals with it after reading).
  {
    GameData d;
    constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
    constexpr auto kMin = std::numeric_limits<std::int64_t>::min();
    d.money = SecuredDouble(0, 1.7976931348623157e308);
    d.botDatas.emplace_back(BotType::Machine, std::numeric_limits<std::int32_t>::max(), SecuredDouble(kMax >> 12, -0.0));
    d.botDatas.emplace_back(static_cast<BotType>(7), -1, SecuredDouble(0x000FFFFFFFFFFFFF, 4.9e-324));
    d.slotDatas.emplace_back(Type::CardMachine, std::numeric_limits<std::int32_t>::min(), SecuredDouble(kMin, 1e-310));
    d.slotDatas.emplace_back(Type::ChipFactory, 1, SecuredDouble(1, 9007199254740993.0));
    d.slotDatas.emplace_back(static_cast<Type>(-3), 0, SecuredDouble(SecuredDouble::kInitialKey, 0.1));
    d.slotDatas.emplace_back(Type::CardFactory, 2, SecuredDouble(0x7FF0000000000001 >> 4, 1e22));
    samples.push_back({"edge_values", d});
  }

  samples.push_back({"empty_record", GameData{}});
  return samples;
}

inline std::vector<QuestSample> QuestSamples() {
  return {{"quest_progress_new", park::QuestProgress{}},
          {"quest_progress_mid", park::QuestProgress{37, 4}},
          {"quest_progress_edge", park::QuestProgress{std::numeric_limits<std::int32_t>::min(),
                                                       std::numeric_limits<std::int32_t>::max()}}};
}

}  // namespace park_test
