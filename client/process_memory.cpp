/*
 * Scans the kernel's status text for four keys and stores their figures in megabytes; if the file
 * cannot be opened the loop never runs and the fields stay 0.
 */
#include "client/process_memory.hpp"

#include <fstream>
#include <sstream>
#include <string>

namespace client {

ProcessMemory ReadProcessMemory() {
  ProcessMemory m;
  const struct {
    const char* key;
    double ProcessMemory::*field;
  } fields[] = {{"VmRSS:", &ProcessMemory::residentMb},
                {"VmHWM:", &ProcessMemory::peakMb},
                {"RssAnon:", &ProcessMemory::ownMb},
                {"RssFile:", &ProcessMemory::filesMb}};
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    // "VmRSS:     81234 kB"
    for (const auto& f : fields) {
      const std::string key = f.key;
      if (line.rfind(key, 0) != 0) continue;
      std::istringstream in(line.substr(key.size()));
      double kb = 0;
      // 81234 kB becomes about 79.3; a line without a number leaves its field alone.
      if (in >> kb) m.*f.field = kb / 1024.0;
    }
  }
  return m;
}

}  // namespace client
