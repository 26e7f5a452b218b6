// The game's commands that need no window (`sim`, `save`), in a program without SDL or OpenGL:
// for servers, CI and the sanitizer build.
#include <cstdio>
#include <iostream>
#include <string>

#include "engine/platform/quit_signal.hpp"
#include "sim/command_line.hpp"
#include "sim/headless_command.hpp"

int main(int argc, char** argv) {
  const park::Program program = park::Program::Headless;
  park::CommandLine line;
  std::string error;
  if (!park::ParseCommandLine(argc, argv, program, line, error)) {
    std::fprintf(stderr, "%s: %s\n\n%s", park::ProgramName(program), error.c_str(), park::UsageText(program).c_str());
    return 2;
  }
  if (line.help) {
    std::printf("%s", park::UsageText(program).c_str());
    return 0;
  }
  if (line.version) {
    std::printf("%s %s\n", park::ProgramName(program), JP_VERSION);
    return 0;
  }
  engine::InstallQuitSignals();
  return park::RunHeadlessCommand(line, std::cin, std::cout, std::cerr);
}
