#pragma once
#include <cstddef>
#include <iosfwd>
#include <string>
#include <vector>

namespace park {

// `jackpot-park save show|export FILE|import FILE|reset`: reads and writes the preference store
// of a data folder while the game is not running. Returns the process exit code.
int RunSaveCommand(const std::string& dataDir, const std::vector<std::string>& args, bool assumeYes, std::istream& in,
                   std::ostream& out, std::ostream& err);

// The import reader: a JSON object mapping each key to a string, an integer or a number with a
// fraction or an exponent. On any problem nothing is returned and `error` says why.
struct ImportedEntry {
  std::string key;
  int kind = 0;  // 1 int, 2 float, 3 string
  int intValue = 0;
  float floatValue = 0;
  std::string stringValue;
};
// Far above what a park stores (a few hundred entries), low enough to read at once.
inline constexpr std::size_t kMaxImportBytes = 64u << 20;
bool ParseImport(const std::string& text, std::vector<ImportedEntry>& entries, std::string& error);

}  // namespace park
