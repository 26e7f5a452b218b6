/*
 * Turns the command line into an Options record, and holds the usage text and the choice of the
 * default save folder. ParseOptions takes an optional command word first, then walks the remaining
 * arguments once, checking numbers as it meets them, and last checks the rules that depend on the
 * command. A repeated option overwrites its earlier value. The first error stops the parse, so
 * after a false return the record may be partly filled.
 */
#include "client/options.hpp"

#include <charconv>
#include <cstdlib>

namespace client {
namespace {
// The whole string must be one number within lo to hi. from_chars stops at the first character it
// cannot use, so "12x" leaves p short of the end and fails, as do an empty string, a leading "+"
// and a value too big for long long.
bool ParseInt(const std::string& s, long long lo, long long hi, long long& out) {
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && p == s.data() + s.size() && out >= lo && out <= hi;
}
}  // namespace

std::string UsageText() {
  return "Usage: jackpot-park [play] [options]\n"
         "       jackpot-park shot --out FILE.png [--frames N] [--size WxH] [--scene PATH]\n"
         "       jackpot-park sim --minutes M [--seed N] [--report FILE.json] [--chart FILE.svg]\n"
         "       jackpot-park save show|export FILE|import FILE|reset [--yes]\n"
         "\n"
         "Options:\n"
         "  --data-dir DIR   where saves live (default $XDG_DATA_HOME/jackpot-park)\n"
         "  --content DIR    the content folder (default: the one next to the program)\n"
         "  --seed N         seed of the random source\n"
         "  --scene PATH     scene file under the content folder\n"
         "  --frames N       frames to run (shot; with --stats also for play)\n"
         "  --size WxH       window or picture size in pixels (default 540x960)\n"
         "  --stats          print start-up times, frame-time percentiles and memory at the end\n"
         "  --help           this text\n"
         "  --version        the program version\n";
}

std::string DefaultDataDir() {
  // A variable that is set but empty counts as unset and falls through to the next choice.
  if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return std::string(x) + "/jackpot-park";
  if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.local/share/jackpot-park";
  return "./jackpot-park-data";
}

bool ParseOptions(int argc, char** argv, Options& o, std::string& error) {
  int i = 1;
  // Only the first argument can be the command. In "--stats shot" the command stays play, and
  // "shot" is collected as a positional argument that the last check rejects.
  if (i < argc && argv[i][0] != '-') {
    std::string c = argv[i];
    if (c != "play" && c != "shot" && c != "sim" && c != "save") {
      error = "unknown command '" + c + "' (expected play, shot, sim or save)";
      return false;
    }
    o.command = c;
    ++i;
  }
  // Moves i onto the value, so the loop's own ++i then steps past it to the next option.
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
    if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--version") {
      o.version = true;
    } else if (a == "--stats") {
      o.stats = true;
    } else if (a == "--yes") {
      o.yes = true;
    } else if (a == "--data-dir") {
      if (!value(a, o.dataDir)) return false;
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
    } else if (a == "--seed") {
      if (!value(a, v)) return false;
      if (!ParseInt(v, 0, (1LL << 62), n)) {
        error = "--seed needs a whole number, got '" + v + "'";
        return false;
      }
      o.seed = static_cast<std::uint64_t>(n);
      // Lets a caller tell an explicit "--seed 1" from the default, which is also 1.
      o.seedGiven = true;
    } else if (a == "--frames") {
      if (!value(a, v)) return false;
      if (!ParseInt(v, 1, 10000000, n)) {
        error = "--frames needs a whole number from 1, got '" + v + "'";
        return false;
      }
      o.frames = static_cast<int>(n);
      o.framesGiven = true;
    } else if (a == "--minutes") {
      if (!value(a, v)) return false;
      char* end = nullptr;
      double m = std::strtod(v.c_str(), &end);
      // *end catches trailing text such as "5min". Writing !(m > 0) instead of m <= 0 also rejects
      // NaN, which fails every comparison; infinity falls to the upper limit.
      if (v.empty() || *end != '\0' || !(m > 0) || m > 100000) {
        error = "--minutes needs a positive number, got '" + v + "'";
        return false;
      }
      o.minutes = m;
    } else if (a == "--size") {
      if (!value(a, v)) return false;
      auto x = v.find('x');
      long long w = 0, h = 0;
      // "720x1280" splits at index 3 into "720" and "1280". A second x stays in the height part
      // and makes ParseInt fail, and each side must lie within 16 to 8192.
      if (x == std::string::npos || !ParseInt(v.substr(0, x), 16, 8192, w) || !ParseInt(v.substr(x + 1), 16, 8192, h)) {
        error = "--size needs WIDTHxHEIGHT such as 720x1280, got '" + v + "'";
        return false;
      }
      o.width = static_cast<int>(w);
      o.height = static_cast<int>(h);
      o.sizeGiven = true;
    } else if (!a.empty() && a[0] == '-') {
      error = "unknown option '" + a + "'";
      return false;
    } else {
      o.args.push_back(a);
    }
  }
  // Help and version need no output file, so they pass without one.
  if (o.command == "shot" && o.out.empty() && !o.help && !o.version) {
    error = "shot needs --out FILE.png";
    return false;
  }
  // The sim and save commands keep their positional arguments in args for the caller to judge.
  if ((o.command == "play" || o.command == "shot") && !o.args.empty()) {
    error = "unexpected argument '" + o.args.front() + "'";
    return false;
  }
  return true;
}

}  // namespace client
