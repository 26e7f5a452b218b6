#pragma once

namespace park {

// Resident memory of this process in KiB (from /proc/self/statm); 0 where it cannot be read.
long ResidentKilobytes();

}  // namespace park
