// The core loop with nobody at the controls: visitors come and play, one factory employee keeps
// the factories in boxes and one machine employee keeps the machines in chips.
#include <gtest/gtest.h>

#include "tests/game/characters/staffed_park.hpp"

namespace park_test {
namespace {

using UnattendedPark = StaffedPark;

TEST_F(UnattendedPark, OneEmployeeOfEachKindKeepsTheMachinesBusyForFiveMinutes) {
  AddSupply(engine::Vec3(-14, 0, 8));
  AddFactory(engine::Vec3(-10, 0, -6));
  AddFactory(engine::Vec3(-2, 0, -10));
  AddMachine(engine::Vec3(6, 0, 0));
  AddMachine(engine::Vec3(12, 0, 0));
  AddBotPad(park::BotType::Factory, 1, engine::Vec3(-6, 0, 6), 1);
  AddBotPad(park::BotType::Machine, 1, engine::Vec3(2, 0, 6), 1);
  Build();

  const int servedAtStart = [&] {
    app.RunFrames(1);
    return served;
  }();
  EXPECT_EQ(servedAtStart, 2);

  constexpr int kFramesPerMinute = 60 * 60;
  int gamesPerMinute[5] = {0, 0, 0, 0, 0};
  int sinceLastGame = 0, longestGap = 0;
  std::vector<bool> busy(machines.size(), false);
  for (int frame = 0; frame < 5 * kFramesPerMinute; ++frame) {
    app.Frame();
    sinceLastGame++;
    for (std::size_t i = 0; i < machines.size(); ++i) {
      const bool playing = machines[i].machine->HasCharacter();
      // A game ends when its visitor leaves the machine.
      if (busy[i] && !playing) {
        gamesPerMinute[frame / kFramesPerMinute]++;
        sinceLastGame = 0;
      }
      busy[i] = playing;
    }
    longestGap = std::max(longestGap, sinceLastGame);
  }
  int games = 0;
  for (int minute = 0; minute < 5; ++minute) {
    EXPECT_GT(gamesPerMinute[minute], 0) << "minute " << minute;
    games += gamesPerMinute[minute];
  }
  EXPECT_GE(games, 10);
  EXPECT_LT(longestGap, 45 * 60) << "no game ended for " << longestGap / 60 << " s";
  // Every game paid its bills out, and every finished visit was counted.
  EXPECT_GE(served - servedAtStart, games - static_cast<int>(machines.size()));
}

}  // namespace
}  // namespace park_test
