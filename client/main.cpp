/*
 * Reads the command line and hands the options to client::Run, whose result becomes the exit code;
 * a bad command line prints the error and usage to stderr and exits with 2, while help and version
 * exit with 0.
 */
#include <cstdio>
#include <string>

#include "client/runner.hpp"
#include "engine/platform/quit_signal.hpp"
#include "sim/command_line.hpp"

int main(int argc, char** argv) {
  const park::Program program = park::Program::Desktop;
  park::CommandLine options;
  std::string error;
  if (!park::ParseCommandLine(argc, argv, program, options, error)) {
    std::fprintf(stderr, "jackpot-park: %s\n\n%s", error.c_str(), park::UsageText(program).c_str());
    return 2;
  }
  if (options.help) {
    std::printf("%s", park::UsageText(program).c_str());
    return 0;
  }
  if (options.version) {
    std::printf("%s %s\n", park::ProgramName(program), JP_VERSION);
    return 0;
  }
  // Before SDL starts, which then leaves the handlers alone.
  engine::InstallQuitSignals();
  return client::Run(options);
}
