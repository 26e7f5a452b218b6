#pragma once
#include "client/options.hpp"

namespace client {

// Runs the command the options name and returns the process exit code.
int Run(const Options& options);

}  // namespace client
