/*
 * Maps a parsed command line to the two commands that need no window. For `sim` the fields are
 * copied into SimOptions first; for `save` the data folder is settled here.
 */
#include "sim/headless_command.hpp"

#include <iostream>

#include "sim/save_command.hpp"

namespace park {

SimOptions SimOptionsFor(const CommandLine& line) {
  SimOptions so;
  so.minutes = line.minutes;
  so.seed = line.seed;
  so.dataDir = line.dataDir;
  so.contentDir = ContentDirFor(line);
  if (!line.scene.empty()) so.scene = line.scene;
  so.reportPath = line.report;
  so.chartPath = line.chart;
  so.balanceTracePath = line.traceBalance;
  so.recordMemory = line.memory;
  engine::DateTime start;
  // Start text that does not parse leaves `start` unset, just like no text, so the run uses the
  // fixed calendar day.
  if (!line.start.empty() && engine::DateTime::TryParse(line.start, &start)) so.start = start;
  so.autopilot = !line.noAutopilot;
  so.awayMinutes = line.awayMinutes;
  return so;
}

int RunHeadlessCommand(const CommandLine& line, std::istream& in, std::ostream& out, std::ostream& err) {
  if (line.command == "sim") return RunSimCommand(SimOptionsFor(line), out, err);
  if (line.command == "save") {
    // Only `save` falls back to the default folder; `sim` passes an empty one on and gets a
    // temporary folder.
    std::string dir = line.dataDir.empty() ? DefaultDataDir() : line.dataDir;
    return RunSaveCommand(dir, line.args, line.yes, in, out, err);
  }
  err << "jackpot-park: the '" << line.command << "' command is not available in this program\n";
  return 2;
}

}  // namespace park
