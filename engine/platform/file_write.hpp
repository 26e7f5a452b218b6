#pragma once
#include <string>

namespace engine {

// Writes `text` to `path` through a file beside it that is renamed over `path` only once every
// byte has reached the disk, so a failed write (a full disk, a killed process) leaves the file
// that was there before as it was. False with the reason in `reason`; the partial file is removed.
bool WriteFileReplacing(const std::string& path, const std::string& text, std::string* reason);

}  // namespace engine
