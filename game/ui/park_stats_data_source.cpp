/*
 * Turns the game data into titled sections of text about money, stations and employees. Refresh
 * clears the sections and builds them anew, so repeated calls leave no old lines behind. It works
 * from the data as it stands at the call; later changes show up only after another Refresh.
 * Without a Game there is a single section saying so.
 */
#include "game/ui/park_stats_data_source.hpp"

#include <algorithm>
#include <string>

#include "engine/reflect/registry.hpp"
#include "game/core/game.hpp"
#include "game/ui/money_view.hpp"

namespace park {

namespace {

const char* StationName(SlotData::Type type) {
  switch (type) {
    case SlotData::Type::ChipFactory:
      return "Chip factories";
    case SlotData::Type::CardFactory:
      return "Card factories";
    case SlotData::Type::ChipMachine:
      return "Chip machines";
    case SlotData::Type::CardMachine:
      return "Card machines";
  }
  // Covers a value outside the four cases; Refresh asks only for those four.
  return "Stations";
}

}  // namespace

void ParkStatsDataSource::Refresh() {
  sections.clear();
  Game* game = Game::Instance();
  if (!game) {
    sections.push_back({"Park", {"The park is not open yet."}});
    return;
  }
  const GameData& data = game->gameData;

  // The same text as the HUD's counter, so the two never disagree.
  Section money{"Money", {"Balance: " + MoneyView::Text(data.money.Value())}};
  sections.push_back(money);

  Section stations{"Stations", {}};
  int open = 0;
  // One pass over the slots per type gives the lines this fixed order, whatever the order of the
  // slots.
  for (SlotData::Type type : {SlotData::Type::ChipFactory, SlotData::Type::CardFactory, SlotData::Type::ChipMachine,
                              SlotData::Type::CardMachine}) {
    int total = 0, bought = 0, top = 0;
    for (const SlotData& slot : data.slotDatas) {
      if (slot.type != type) continue;
      ++total;
      // Level 0 is a slot not bought yet. Two chip factories at levels 0 and 3 give "Chip
      // factories: 1 of 2, best level 3".
      if (slot.level > 0) ++bought;
      top = std::max(top, slot.level);
    }
    open += bought;
    // A type the park has no slots for gets no line.
    if (total == 0) continue;
    std::string line = std::string(StationName(type)) + ": " + std::to_string(bought) + " of " + std::to_string(total);
    if (bought > 0) line += ", best level " + std::to_string(top);
    stations.lines.push_back(line);
  }
  // The sum is known only after the loop, so this line is put in front afterwards.
  stations.lines.insert(stations.lines.begin(),
                        "Open: " + std::to_string(open) + " of " + std::to_string(data.SlotCount()));
  sections.push_back(stations);

  Section staff{"Employees", {}};
  int hired = 0, machineHands = 0, factoryHands = 0;
  for (const BotData& bot : data.botDatas) {
    if (bot.level <= 0) continue;
    ++hired;
    // Every type other than Machine is counted with the box carriers.
    if (bot.type == BotType::Machine) ++machineHands;
    else ++factoryHands;
  }
  staff.lines.push_back("Hired: " + std::to_string(hired) + " of " + std::to_string(data.BotCount()));
  // With nobody hired the breakdown would be two zeros, so it is left out.
  if (hired > 0) {
    staff.lines.push_back("Carrying chips and cards: " + std::to_string(machineHands));
    staff.lines.push_back("Carrying boxes: " + std::to_string(factoryHands));
  }
  sections.push_back(staff);
}

JP_REGISTER_COMPONENT(ParkStatsDataSource);

}  // namespace park
