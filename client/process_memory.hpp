#pragma once

namespace client {

// The program's memory as the system counts it (Linux /proc/self/status), in megabytes; each
// reads 0 where that is not available. The resident set splits into memory of the program's
// own (heap, stacks, buffers) and pages of mapped files, mostly shared libraries: with Mesa's
// software rasteriser its compiler library alone is some 55 MB of the latter.
struct ProcessMemory {
  double residentMb = 0;  // resident set now
  double peakMb = 0;      // the largest resident set so far
  double ownMb = 0;       // anonymous part of the resident set
  double filesMb = 0;     // file-backed part of the resident set
};

ProcessMemory ReadProcessMemory();

}  // namespace client
