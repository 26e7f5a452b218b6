#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace park {

// The two programs that read this command line: the desktop program knows every command, the
// headless one only those that need no window (`sim` and `save`).
enum class Program { Desktop, Headless };

struct CommandLine {
  std::string command;            // play, shot, sim, save; the desktop program defaults to play
  std::vector<std::string> args;  // positional arguments after the command
  std::string dataDir;
  std::string contentDir;
  std::string scene;
  std::string out;
  std::string report;
  std::string chart;
  std::string traceBalance;
  // sim: where the game clock starts, in the round-trip date-time text; empty: the fixed start.
  std::string start;
  bool memory = false;
  std::uint64_t seed = 1;
  bool seedGiven = false;
  int frames = 120;
  bool framesGiven = false;
  int width = 540, height = 960;
  bool sizeGiven = false;
  double minutes = 10;
  // shot: --minutes was given, so the autopilot first plays that much game time unseen.
  bool minutesGiven = false;
  // sim: minutes of away time played before the sim's own minutes (0: none).
  double awayMinutes = 0;
  bool stats = false;
  // shot: the autopilot plays during the frames, so popups it would close are gone.
  bool autopilot = false;
  // shot: the autopilot plays until the tutorial shows this step (0 is the first), then lets go.
  int tutorialStep = -1;
  // shot: the popup open in the picture ("settings", "quests", "calendar", "manager"; empty: none).
  std::string popup;
  // sim: nobody at the controls; the player's character stands where it is and touches nothing.
  bool noAutopilot = false;
  bool yes = false;
  bool help = false;
  bool version = false;
};

// "jackpot-park" or "jackpot-park-headless".
const char* ProgramName(Program program);
// Parses argv; on a bad option or value returns false with a message for the user.
bool ParseCommandLine(int argc, char** argv, Program program, CommandLine& out, std::string& error);
std::string UsageText(Program program);
// The default data folder: $XDG_DATA_HOME/jackpot-park or ~/.local/share/jackpot-park.
std::string DefaultDataDir();
// --content, else the content folder found from the running program (ContentDirBeside).
std::string ContentDirFor(const CommandLine& line);
// The content folder for a program at `program`: `content` beside it (a build folder), else
// the installed layout's shared data (JP_CONTENT_FROM_PROGRAM, e.g. ../share/games/jackpot-park
// from /usr/games). With neither present, the installed path, so messages name where it looked.
std::string ContentDirBeside(const std::filesystem::path& program);

}  // namespace park
