#pragma once
#include <iosfwd>

#include "sim/command_line.hpp"
#include "sim/simulation.hpp"

namespace park {

// What `sim` runs for a command line.
SimOptions SimOptionsFor(const CommandLine& line);

// The commands that need no window, `sim` and `save`, as both programs run them. Returns the
// process exit code (2 for a command this cannot run).
int RunHeadlessCommand(const CommandLine& line, std::istream& in, std::ostream& out, std::ostream& err);

}  // namespace park
