#pragma once
#include "sim/command_line.hpp"

namespace client {

using Options = park::CommandLine;

// Runs the command the options name and returns the process exit code.
int Run(const Options& options);

}  // namespace client
