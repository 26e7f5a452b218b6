#include <cstdio>
#include <string>

#include "client/options.hpp"
#include "client/runner.hpp"

int main(int argc, char** argv) {
  client::Options options;
  std::string error;
  if (!client::ParseOptions(argc, argv, options, error)) {
    std::fprintf(stderr, "jackpot-park: %s\n\n%s", error.c_str(), client::UsageText().c_str());
    return 2;
  }
  if (options.help) {
    std::printf("%s", client::UsageText().c_str());
    return 0;
  }
  if (options.version) {
    std::printf("jackpot-park %s\n", JP_VERSION);
    return 0;
  }
  return client::Run(options);
}
