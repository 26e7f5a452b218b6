/*
 * Turns the words of argv into a CommandLine for either program and finds the folders the program
 * works with. ParseCommandLine takes an optional command first, then walks the options once,
 * checking each value as it is read, and checks last what depends on the whole line. It stops at
 * the first problem with a message in error, and by then the output may be partly filled, so it is
 * only meaningful after true. The folder functions are separate: ContentDirFor uses the parsed
 * line, DefaultDataDir only the environment.
 */
#include "sim/command_line.hpp"

#include <charconv>
#include <cstdlib>
#include <filesystem>

#include "engine/platform/clock.hpp"

namespace park {
namespace {
// The whole text has to be the number: from_chars takes no leading space or plus sign, and the end
// pointer check refuses "12x". The range is tested last, on a value known to be parsed.
bool ParseInt(const std::string& s, long long lo, long long hi, long long& out) {
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && p == s.data() + s.size() && out >= lo && out <= hi;
}

// The range test also refuses what strtod accepts as "nan" and "inf": NaN fails every comparison
// and infinity is above the limit. An empty text has to be refused separately, since strtod stops
// at its end without reading a number.
bool ParseMinutes(const std::string& s, double& out) {
  char* end = nullptr;
  out = std::strtod(s.c_str(), &end);
  return !s.empty() && *end == '\0' && out >= 0 && out <= 100000;
}

// Shared by the checks for unknown commands, for the headless program and for stray arguments, so
// a new window command has to be added here to pass them.
bool WindowCommand(const std::string& c) { return c == "play" || c == "shot"; }
}  // namespace

const char* ProgramName(Program program) {
  return program == Program::Desktop ? "jackpot-park" : "jackpot-park-headless";
}

std::string UsageText(Program program) {
  const std::string name = ProgramName(program);
  // The GNU layout ("  or:" before each further form), which help2man turns into the manual
  // page's synopsis.
  std::string text = "Usage: ";
  if (program == Program::Desktop) {
    text += name + " [play] [options]\n"
            "  or:  " + name + " shot --out FILE.png [--frames N] [--size WxH] [--scene PATH] [--autopilot] [--minutes M] [--tutorial-step N] [--popup NAME]\n"
            "  or:  ";
  }
  // The desktop text above ends in an open "or:", which this line completes; in the headless text
  // it follows "Usage:" directly.
  text += name + " sim --minutes M [--seed N] [--start DATE-TIME] [--no-autopilot] [--away MINUTES] [--report FILE.json] [--chart FILE.svg] [--trace-balance FILE] [--memory]\n"
          "  or:  " + name + " save show|export FILE|import FILE|reset [--yes]\n"
          "\n"
          "Options:\n"
          "  --data-dir DIR   where saves live (default $XDG_DATA_HOME/jackpot-park; sim: a temporary folder)\n"
          "  --content DIR    the content folder (default: content beside the program, else the\n"
          "                   installed one, ../share/games/jackpot-park from the program's folder)\n"
          "  --seed N         seed of the random source\n"
          "  --scene PATH     scene file under the content folder\n";
  if (program == Program::Desktop) {
    text += "  --frames N       frames to run (shot; with --stats also for play)\n"
            "  --size WxH       window or picture size in pixels (default 540x960)\n"
            "  --stats          print start-up times, frame-time percentiles and memory at the end\n"
            "  --autopilot      shot: the autopilot plays during the frames\n"
            "  --minutes M      shot: the autopilot first plays M game minutes unseen (nothing drawn)\n"
            "  --tutorial-step N\n"
            "                   shot: the autopilot plays until the tutorial shows step N (from 0), then\n"
            "                   stands still for the frames\n"
            "  --popup NAME     shot: the popup open in the picture: settings, quests, calendar or manager\n";
  }
  text += "  --start DATE-TIME\n"
          "                   sim: where the game clock starts, such as 2026-12-22T23:35:45.0000000+00:00\n"
          "                   (default 2026-12-01T09:00:00.0000000+00:00)\n"
          "  --no-autopilot   sim: nobody plays; the player stands where it is and touches nothing\n"
          "  --away MINUTES   sim: first play that much time away (the player absent), as at a start\n"
          "                   after a break; with --minutes 0 only that\n"
          "  --memory         sim: resident memory per minute in the report (rss_kb)\n"
          "  --trace-balance FILE\n"
          "                   sim: write the balance four times a wall-clock second, at every\n"
          "                   fall and at every level change, each line \"<CLOCK_MONOTONIC seconds>\n"
          "                   <balance> s:<station levels>/b:<employee levels>\"\n"
          "  --yes            save reset: no question asked\n"
          "  --help           this text\n"
          "  --version        the program version\n";
  if (program == Program::Headless) text += "\nThe game window and pictures need the desktop program, jackpot-park.\n";
  return text;
}

std::string DefaultDataDir() {
  // A variable that is set but empty counts as unset. With neither variable the folder is relative
  // to the working directory.
  if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return std::string(x) + "/jackpot-park";
  if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.local/share/jackpot-park";
  return "./jackpot-park-data";
}

std::string ContentDirBeside(const std::filesystem::path& program) {
  std::error_code ec;
  const auto dir = program.parent_path();
  // A build folder holds `content` (a link to the source tree's); an installed program finds
  // the prefix's shared data the same way from wherever the prefix was unpacked.
  for (const auto& candidate : {dir / "content", dir / JP_CONTENT_FROM_PROGRAM}) {
    // A candidate counts only if it holds a scenes folder, so an unrelated folder named content is
    // passed over. With the error code an unreadable path is a plain no instead of an exception.
    if (std::filesystem::is_directory(candidate / "scenes", ec)) return candidate.lexically_normal().string();
  }
  // Normalising works on the text alone and folds the "..": /usr/games/../share/games/jackpot-park
  // becomes /usr/share/games/jackpot-park.
  return (dir / JP_CONTENT_FROM_PROGRAM).lexically_normal().string();
}

std::string ContentDirFor(const CommandLine& line) {
  if (!line.contentDir.empty()) return line.contentDir;
  std::error_code ec;
  // On Linux this link names the running executable, so the result depends neither on the working
  // directory nor on how the program was called. If it cannot be read, the folder fixed at build
  // time is used.
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string(JP_CONTENT_DIR) : ContentDirBeside(exe);
}

bool ParseCommandLine(int argc, char** argv, Program program, CommandLine& o, std::string& error) {
  const bool desktop = program == Program::Desktop;
  int i = 1;
  // Only the first word can be the command. In "--seed 5 sim" the word sim lands in args, so the
  // headless program reports a missing command and the desktop one falls back to play and refuses
  // the argument.
  if (i < argc && argv[i][0] != '-') {
    std::string c = argv[i];
    if (c != "sim" && c != "save" && !WindowCommand(c)) {
      error = "unknown command '" + c + "' (expected " + (desktop ? "play, shot, sim or save" : "sim or save") + ")";
      return false;
    }
    if (!desktop && WindowCommand(c)) {
      error = "the " + c + " command needs a window: run it with the desktop program, jackpot-park";
      return false;
    }
    o.command = c;
    ++i;
  }
  // Takes the next word whatever it looks like and moves i onto it, so the loop's own step then
  // passes it. That is how "--minutes -5" reaches the range check and gets its message about
  // minutes.
  auto value = [&](const std::string& name, std::string& out) {
    if (i + 1 >= argc) {
      error = "option " + name + " needs a value";
      return false;
    }
    out = argv[++i];
    return true;
  };
  for (; i < argc; ++i) {
    std::string a = argv[i];
    std::string v;
    long long n = 0;
    // Tested before the matching below, which would accept these for both programs. An option that
    // only the window commands use has to be listed here as well; --minutes is not, because sim
    // takes it.
    if (!desktop && (a == "--stats" || a == "--autopilot" || a == "--out" || a == "--frames" || a == "--size" ||
                     a == "--tutorial-step" || a == "--popup")) {
      error = "option " + a + " belongs to the desktop program, jackpot-park";
      return false;
    }
    if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--version") {
      o.version = true;
    } else if (a == "--stats") {
      o.stats = true;
    } else if (a == "--autopilot") {
      o.autopilot = true;
    } else if (a == "--no-autopilot") {
      o.noAutopilot = true;
    } else if (a == "--yes") {
      o.yes = true;
    } else if (a == "--data-dir") {
      if (!value(a, o.dataDir)) return false;
      // An empty name must not fall back to the real save folder.
      if (o.dataDir.empty()) {
        error = "--data-dir needs a folder name, got an empty one";
        return false;
      }
    } else if (a == "--start") {
      if (!value(a, o.start)) return false;
      // Parsed only to refuse a bad text early; the line keeps the text itself, not the parsed
      // value.
      engine::DateTime parsed;
      if (!engine::DateTime::TryParse(o.start, &parsed)) {
        error = "--start needs a date and time such as 2026-12-22T23:35:45.0000000+00:00, got '" + o.start + "'";
        return false;
      }
    } else if (a == "--content") {
      if (!value(a, o.contentDir)) return false;
    } else if (a == "--scene") {
      if (!value(a, o.scene)) return false;
    } else if (a == "--out") {
      if (!value(a, o.out)) return false;
    } else if (a == "--report") {
      if (!value(a, o.report)) return false;
    } else if (a == "--chart") {
      if (!value(a, o.chart)) return false;
    } else if (a == "--memory") {
      o.memory = true;
    } else if (a == "--trace-balance") {
      if (!value(a, o.traceBalance)) return false;
    } else if (a == "--seed") {
      if (!value(a, v)) return false;
      // The lower bound of 0 keeps the conversion to an unsigned seed from changing the value.
      if (!ParseInt(v, 0, (1LL << 62), n)) {
        error = "--seed needs a whole number, got '" + v + "'";
        return false;
      }
      o.seed = static_cast<std::uint64_t>(n);
      o.seedGiven = true;
    } else if (a == "--frames") {
      if (!value(a, v)) return false;
      if (!ParseInt(v, 1, 10000000, n)) {
        error = "--frames needs a whole number from 1, got '" + v + "'";
        return false;
      }
      o.frames = static_cast<int>(n);
      o.framesGiven = true;
    } else if (a == "--tutorial-step") {
      if (!value(a, v)) return false;
      if (!ParseInt(v, 0, 1000, n)) {
        error = "--tutorial-step needs a step number from 0, got '" + v + "'";
        return false;
      }
      o.tutorialStep = static_cast<int>(n);
    } else if (a == "--popup") {
      if (!value(a, v)) return false;
      if (v != "settings" && v != "quests" && v != "calendar" && v != "manager") {
        error = "--popup needs settings, quests, calendar or manager, got '" + v + "'";
        return false;
      }
      o.popup = v;
    } else if (a == "--minutes" || a == "--away") {
      if (!value(a, v)) return false;
      double m = 0;
      if (!ParseMinutes(v, m)) {
        error = a + " needs minutes, a number from 0, got '" + v + "'";
        return false;
      }
      (a == "--minutes" ? o.minutes : o.awayMinutes) = m;
      // The default of 10 minutes cannot be told from a typed 10, so the flag records that the
      // option was there.
      if (a == "--minutes") o.minutesGiven = true;
    } else if (a == "--size") {
      if (!value(a, v)) return false;
      // Splits at the first x: "720x1280" gives 720 and 1280, while "720x1280x2" fails because
      // "1280x2" is not a whole number. Each side has to lie between 16 and 8192.
      auto x = v.find('x');
      long long w = 0, h = 0;
      if (x == std::string::npos || !ParseInt(v.substr(0, x), 16, 8192, w) || !ParseInt(v.substr(x + 1), 16, 8192, h)) {
        error = "--size needs WIDTHxHEIGHT such as 720x1280, got '" + v + "'";
        return false;
      }
      o.width = static_cast<int>(w);
      o.height = static_cast<int>(h);
      o.sizeGiven = true;
    } else if (!a.empty() && a[0] == '-') {
      // Has to come after every known option, since it catches any remaining word with a leading
      // dash.
      error = "unknown option '" + a + "'";
      return false;
    } else {
      o.args.push_back(a);
    }
  }
  // Help and version need no command, so the checks below are skipped. A bad option anywhere on
  // the line has already failed in the loop, even after --help.
  if (o.help || o.version) return true;
  if (o.command.empty()) {
    if (!desktop) {
      error = "a command is needed: sim or save";
      return false;
    }
    // Set before the checks below, so a desktop line without a command is held to the same rules
    // as play.
    o.command = "play";
  }
  if (o.command == "shot" && o.out.empty()) {
    error = "shot needs --out FILE.png";
    return false;
  }
  // Only the window commands refuse extra words; save needs them, as in "save export FILE", where
  // export and FILE arrive in args.
  if (WindowCommand(o.command) && !o.args.empty()) {
    error = "unexpected argument '" + o.args.front() + "'";
    return false;
  }
  return true;
}

}  // namespace park
