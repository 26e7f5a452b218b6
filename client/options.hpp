#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace client {

struct Options {
  std::string command = "play";  // play, shot, sim, save
  std::vector<std::string> args;  // positional arguments after the command
  std::string dataDir;
  std::string contentDir;
  std::string scene;
  std::string out;
  std::string report;
  std::string chart;
  std::uint64_t seed = 1;
  bool seedGiven = false;
  int frames = 120;
  bool framesGiven = false;
  int width = 540, height = 960;
  bool sizeGiven = false;
  double minutes = 10;
  bool stats = false;
  // shot: the autopilot plays during the frames, so popups it would close are gone.
  bool autopilot = false;
  bool yes = false;
  bool help = false;
  bool version = false;
};

// Parses argv; on a bad option or value returns false with a message for the user.
bool ParseOptions(int argc, char** argv, Options& out, std::string& error);
std::string UsageText();
// The default data folder: $XDG_DATA_HOME/jackpot-park or ~/.local/share/jackpot-park.
std::string DefaultDataDir();

}  // namespace client
