/*
 * Reads the process's resident page count from Linux's procfs and converts it to KiB.
 */
#include "sim/resident_memory.hpp"

#include <unistd.h>

#include <cstdio>

namespace park {

long ResidentKilobytes() {
  std::FILE* f = std::fopen("/proc/self/statm", "r");
  if (!f) return 0;
  long sizePages = 0, residentPages = 0;
  const bool read = std::fscanf(f, "%ld %ld", &sizePages, &residentPages) == 2;
  std::fclose(f);
  const long pageSize = sysconf(_SC_PAGESIZE);
  if (!read || pageSize <= 0) return 0;
  // With 4096-byte pages the factor is 4: 1000 pages give 4000 KiB.
  return residentPages * (pageSize / 1024);
}

}  // namespace park
