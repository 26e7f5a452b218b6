// The default park from a fresh start with the autopilot at the controls: it boots clean, the
// tutorial gets done early, and a run depends on nothing but its seed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine.hpp"
#include "engine/reflect/json.hpp"
#include "sim/simulation.hpp"

namespace park {
namespace {

// Enough for the autopilot to finish the tutorial, short enough for debug builds.
constexpr double kMinutes = 3;

std::string Listed(const std::vector<engine::LogEntry>& entries, engine::LogLevel level) {
  std::string out;
  for (const auto& e : entries)
    if (e.level == level) out += "\n  " + e.text;
  return out;
}

// The report without the figures that measure the machine rather than the game.
engine::Json GameFigures(const SimReport& report) {
  engine::Json j = report.ToJson();
  j.erase("wall_seconds");
  j.erase("realtime_factor");
  return j;
}

SimReport Play(std::uint64_t seed) {
  SimOptions options;
  options.seed = seed;
  options.progress = false;
  Simulation sim(options);
  std::string error;
  EXPECT_TRUE(sim.Start(error)) << error;
  sim.RunUntilMinute(kMinutes);
  return sim.Finish();
}

// The seed-1 run, played once per process for the tests that read it.
const SimReport& FirstRun() {
  static const SimReport report = Play(1);
  return report;
}

TEST(DefaultParkRunTest, BootsWithoutErrorsOrWarnings) {
  engine::LogCapture log;
  SimOptions options;
  options.progress = false;
  Simulation sim(options);
  std::string error;
  ASSERT_TRUE(sim.Start(error)) << error;
  sim.RunUntilMinute(1.0 / 60.0);  // the first second: every component has started
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 0u) << Listed(log.Entries(), engine::LogLevel::Error);
  EXPECT_EQ(log.Count(engine::LogLevel::Warning), 0u) << Listed(log.Entries(), engine::LogLevel::Warning);
}

TEST(DefaultParkRunTest, AutopilotFinishesTheTutorialWithinThreeMinutes) {
  const SimReport& report = FirstRun();
  EXPECT_TRUE(report.tutorialCompleted);
  EXPECT_LE(report.tutorialCompletedAt, kMinutes);
  EXPECT_EQ(report.errors, 0u) << (report.firstErrors.empty() ? "" : report.firstErrors.front());
}

TEST(DefaultParkRunTest, OneSeedPlaysTheSameGameTwice) {
  const engine::Json first = GameFigures(FirstRun());
  ASSERT_FALSE(first["purchases"].empty()) << "a run that buys nothing shows little";
  const engine::Json second = GameFigures(Play(1));
  // The patch that turns one report into the other names what differs.
  EXPECT_EQ(first, second) << engine::Json::diff(first, second).dump(1);
}

}  // namespace
}  // namespace park
