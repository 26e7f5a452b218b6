// The reader of `jackpot-park save import FILE`: any bytes. It accepts exactly a JSON object of
// typed entries, and an entry it hands out is one the store can hold.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/store/preference_store.hpp"
#include "fuzz_support.hpp"
#include "sim/save_command.hpp"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::QuietLog();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<park::ImportedEntry> entries;
  std::string error;
  if (!park::ParseImport(text, entries, error)) {
    if (error.empty()) fuzz::Broken("a refused import gives no reason");
    if (!entries.empty()) fuzz::Broken("a refused import still hands out entries");
    return 0;
  }
  engine::PreferenceStore store;  // in memory only
  for (const park::ImportedEntry& e : entries) {
    if (e.key.empty()) fuzz::Broken("an imported entry has an empty key");
    switch (e.kind) {
      case 1: store.SetInt(e.key, e.intValue); break;
      case 2:
        if (!std::isfinite(e.floatValue)) fuzz::Broken("an imported float is not finite");
        store.SetFloat(e.key, e.floatValue);
        break;
      case 3: store.SetString(e.key, e.stringValue); break;
      default: fuzz::Broken("an imported entry has no kind");
    }
  }
  if (store.Entries().size() > entries.size()) fuzz::Broken("the store holds more entries than were imported");
  return 0;
}
