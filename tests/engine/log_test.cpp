#include <gtest/gtest.h>

#include <string>

#include "engine/core/log.hpp"
#include "engine/core/log_repeats.hpp"

namespace engine {
namespace {

TEST(LogTest, ARepeatedWarningOrErrorIsWrittenOnceAndCountedAtTheEnd) {
  LogCapture log;
  Log::SetConsoleLevel(LogLevel::Error);
  for (int i = 0; i < 4000; ++i) {
    Log::Error("[GameResource] Wrong resources path: GameResource.json!");
    Log::Warning("No station pad " + std::to_string(i % 2));
    Log::Info("frame");  // information is not held back
  }
  EXPECT_EQ(log.Count(LogLevel::Error), 1u);
  EXPECT_EQ(log.Count(LogLevel::Warning), 2u);
  EXPECT_EQ(log.Count(LogLevel::Info), 4000u);

  ReportLogRepeats();
  EXPECT_TRUE(log.Contains(LogLevel::Error, "(3999 more times) [GameResource] Wrong resources path: GameResource.json!"));
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "(1999 more times) No station pad 0"));
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "(1999 more times) No station pad 1"));
  // Counting starts anew: the next one is written again, and a text that never came again
  // gives no line.
  log.Clear();
  Log::Error("[GameResource] Wrong resources path: GameResource.json!");
  Log::Error("once");
  ReportLogRepeats();
  EXPECT_EQ(log.Count(LogLevel::Error), 2u);
  Log::SetConsoleLevel(LogLevel::Warning);
}

}  // namespace
}  // namespace engine
