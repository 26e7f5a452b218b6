#pragma once
#include <memory>
#include <string>

#include "engine/reflect/asset.hpp"

namespace engine {
class DateTime;
class PreferenceStore;
}  // namespace engine

namespace park {

// How the park plays the time the player was away. Content setting, "settings/away.json".
class AwaySettings : public engine::Asset {
  JP_ASSET(AwaySettings)
 public:
  static constexpr const char* kPath = "settings/away.json";

  // Off: the park starts as it was left, whatever the time away.
  bool enabled = true;
  // The most away time played; a clock moved forward gives no more than this.
  double maxAwayMinutes = 120;
  // Shorter absences are not played.
  double minAwayMinutes = 1;

  bool OnLoaded(std::string& error) override;
  void Describe(engine::Fields& f) override;

  // Loaded from content on first use; when that fails the error is logged once and the
  // built-in values above are used.
  static std::shared_ptr<const AwaySettings> Current();
  // Replaces the settings in use (null: load from content again on next use).
  static void SetCurrent(std::shared_ptr<const AwaySettings> settings);
};

// The time the player was away, from the moment the store last saved.
class AwayTime {
 public:
  // Round-trip text of the local clock at the store's last save.
  static constexpr const char* kLastRunningKey = "LastRunning";

  // Every save of `prefs` from now on records the time in kLastRunningKey.
  static void StampSaves(engine::PreferenceStore& prefs);
  // Seconds of away time to play at `now`: 0 without a readable stamp, for a clock that moved
  // back, for less than the settings' minimum and with the feature off; at most the maximum.
  static double SecondsToPlay(const engine::PreferenceStore& prefs, const engine::DateTime& now, const AwaySettings& settings);
  // The part of an absence of `awaySeconds` that is played under `settings`.
  static double Playable(double awaySeconds, const AwaySettings& settings);
};

}  // namespace park
