#pragma once
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/platform/clock.hpp"
#include "engine/reflect/fields.hpp"
#include "sim/away_run.hpp"
#include "sim/liveness.hpp"

namespace engine {
class App;
}

namespace park {

struct SimOptions {
  double minutes = 10;
  std::uint64_t seed = 1;
  std::string dataDir;  // empty: a new temporary folder, removed at the end
  std::string contentDir;
  std::string scene = "scenes/park.scene.json";
  std::string reportPath;
  std::string chartPath;
  std::string balanceTracePath;  // see BalanceTrace; empty: none
  // Where the game clock starts; without one a fixed morning, so two runs see the same days.
  std::optional<engine::DateTime> start;
  // Resident memory per minute in the report's timeline: a figure of the machine, like the wall
  // time, so off unless asked for (two runs of one seed then give the same report).
  bool recordMemory = false;
  // Without the autopilot nobody plays: the player's character stands where it is and takes no
  // part (see SetPlayerAbsent); everything else runs.
  bool autopilot = true;
  bool progress = true;
  // Minutes the player was away, played at the start as the game does after a break (the
  // content's cap applies); 0: none.
  double awayMinutes = 0;
  // Called during a long away run with the share done.
  std::function<void(double share)> awayProgress;
};

struct SimPurchase {
  double minute = 0;
  std::string pad;
  std::string kind;
  int level = 0;
  double price = 0;
};

struct SimMinute {
  int minute = 0;
  double money = 0;
  double revenuePerMin = 0;
  int visitorsServed = 0;
  long rssKb = 0;                // resident memory of the process
  std::size_t sceneObjects = 0;  // objects in the running scene
};

struct SimReport {
  double minutes = 0;
  std::uint64_t seed = 0;
  std::uint64_t frames = 0;
  double wallSeconds = 0;
  double realtimeFactor = 0;
  double money = 0;
  double earned = 0;
  double spent = 0;
  bool tutorialCompleted = false;
  double tutorialCompletedAt = -1;
  std::vector<SimPurchase> purchases;
  int stationsUnlocked = 0;
  int employeesHired = 0;
  int areasOpen = 0;
  int visitorsServed = 0;
  std::size_t errors = 0;
  std::size_t warnings = 0;
  std::vector<std::string> firstErrors;
  std::vector<SimMinute> timeline;
  // Entries the store could not commit by the end, and why (a full disk); 0 and empty when all
  // progress reached the file.
  std::size_t unsavedChanges = 0;
  std::string saveError;
  // Why the balance trace could not be written; empty when it was (or none was asked for).
  std::string traceError;
  // The signal (SIGTERM, SIGINT) that ended the run early; 0 when it played to its end.
  int stoppedBySignal = 0;
  bool awayPlayed = false;
  AwaySummary away;
  LivenessFigures liveness;

  engine::Json ToJson() const;
  std::string ChartSvg() const;
};

// Plays the park headless, as fast as the machine allows, with the autopilot at the controls.
class Simulation {
 public:
  explicit Simulation(SimOptions options);
  ~Simulation();
  Simulation(const Simulation&) = delete;
  Simulation& operator=(const Simulation&) = delete;

  bool Start(std::string& error);
  // Plays until the given total of game minutes; `onMinute` runs after each whole minute.
  void RunUntilMinute(double minute, const std::function<void(const SimMinute&)>& onMinute = {});
  SimReport Finish();
  engine::App& app();
  double GameMinutes() const;
  // The away run played at the start, if any, and its length.
  const AwaySummary* Away() const;
  double AwayMinutes() const;
  // What the autopilot is doing ("" without one).
  std::string AutopilotGoal() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// `jackpot-park sim`: returns the process exit code.
int RunSimCommand(const SimOptions& options, std::ostream& out, std::ostream& err);

}  // namespace park
