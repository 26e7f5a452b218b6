#pragma once
#include <cstdint>
#include <functional>
#include <string>

namespace engine {
class App;
}

namespace park {

// What the park did while the player was away.
struct AwaySummary {
  double seconds = 0;         // game time played
  int visitorsServed = 0;
  double moneyOnPiles = 0;    // waiting on the money piles at the end, for the player to collect
  std::int64_t goodsMade = 0; // chips and cards the factories made
  std::uint64_t frames = 0;
  double wallSeconds = 0;
  bool stopped = false;       // the run was stopped before its end: nothing of it was saved

  // The popup's text: time played, visitors served, money waiting, goods made.
  std::string Text() const;
};

struct AwayRunOptions {
  // Runs after every frame (the headless runs move their calendar on here).
  std::function<void()> afterFrame;
  // Once the run has taken `progressDelay` wall seconds, called with the share done (0..1) at
  // most every `progressPeriod` wall seconds. Returning false stops the run.
  std::function<bool(double share)> onProgress;
  double progressDelay = 1.0 / 3.0;
  double progressPeriod = 0.05;
  // The player's character takes part again after the run.
  bool playerReturns = true;
};

// Plays `seconds` of game time on `app` as fast as the machine allows: the same frames and game
// code as play, with the player absent, nothing drawn and every sound muted. Nothing reaches the
// save file during the run, so a run cut short (a kill, a closed window) leaves the save from
// before it; a whole run is committed at once at its end, which also ends a hold the caller
// began (hold the store's commits before loading the scene: its managers save while they wake,
// and a save then would record the moment and lose the away time to a kill). The scene must be
// loaded; the run's first frame may be the park's first.
AwaySummary PlayAway(engine::App& app, double seconds, const AwayRunOptions& options = {});

// "While you were away" with the summary, on the scene's popup stack; false without one.
bool ShowAwayPopup(const AwaySummary& summary);

}  // namespace park
