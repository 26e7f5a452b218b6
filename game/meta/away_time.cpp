/*
 * Works out how many seconds of an absence the park should play. AwaySettings holds the limits,
 * checked in OnLoaded and shared through one slot that Current fills on demand. AwayTime reads the
 * stamp written with the store's last save, and SecondsToPlay passes the elapsed time to Playable,
 * which applies the limits.
 */
#include "game/meta/away_time.hpp"

#include <algorithm>
#include <cmath>

#include "engine/content/resources.hpp"
#include "engine/core/log.hpp"
#include "engine/platform/clock.hpp"
#include "engine/reflect/registry.hpp"
#include "engine/store/preference_store.hpp"

namespace park {

JP_REGISTER_ASSET(AwaySettings);

namespace {
// Returned by reference, so Current and SetCurrent work on the same pointer.
std::shared_ptr<const AwaySettings>& Slot() {
  static std::shared_ptr<const AwaySettings> current;
  return current;
}
}  // namespace

bool AwaySettings::OnLoaded(std::string& error) {
  // The finite checks are needed because comparisons with NaN are false, so a NaN limit would pass
  // the range tests.
  if (!std::isfinite(maxAwayMinutes) || !std::isfinite(minAwayMinutes) || minAwayMinutes < 0 || maxAwayMinutes < minAwayMinutes) {
    error = "maxAwayMinutes and minAwayMinutes must be numbers with 0 <= minAwayMinutes <= maxAwayMinutes";
    return false;
  }
  // A week of play at start would hold the first frame for minutes even on a fast machine.
  if (maxAwayMinutes > 7 * 24 * 60) {
    error = "maxAwayMinutes must be at most a week (10080)";
    return false;
  }
  return true;
}

void AwaySettings::Describe(engine::Fields& f) {
  f("enabled", enabled);
  f("maxAwayMinutes", maxAwayMinutes);
  f("minAwayMinutes", minAwayMinutes);
}

std::shared_ptr<const AwaySettings> AwaySettings::Current() {
  auto& slot = Slot();
  if (!slot) {
    std::string err;
    std::shared_ptr<const AwaySettings> loaded = engine::Resources::Load<AwaySettings>(kPath, &err);
    if (!loaded) {
      engine::Log::Error("Away settings: " + (err.empty() ? std::string(kPath) + " is not an AwaySettings asset" : err) +
                         "; using the built-in values");
      loaded = std::make_shared<AwaySettings>();
    }
    // The fallback is stored too, so a failed load is not repeated at each call.
    slot = std::move(loaded);
  }
  return slot;
}

void AwaySettings::SetCurrent(std::shared_ptr<const AwaySettings> settings) { Slot() = std::move(settings); }

void AwayTime::StampSaves(engine::PreferenceStore& prefs) { prefs.SetSaveStamp(kLastRunningKey); }

double AwayTime::SecondsToPlay(const engine::PreferenceStore& prefs, const engine::DateTime& now, const AwaySettings& settings) {
  if (!settings.enabled || !prefs.HasKey(kLastRunningKey)) return 0;
  engine::DateTime last;
  if (!engine::DateTime::TryParse(prefs.GetString(kLastRunningKey), &last)) {
    engine::Log::Warning(std::string("Away time: the stored \"") + kLastRunningKey + "\" is not a time; no away time is played");
    return 0;
  }
  // Both times are taken as UTC, so a time zone change adds no away time. A clock moved back gives
  // a negative number, which Playable turns into 0.
  return Playable(static_cast<double>(now.UtcTicks() - last.UtcTicks()) / engine::TimeSpan::TicksPerSecond, settings);
}

double AwayTime::Playable(double awaySeconds, const AwaySettings& settings) {
  // Written as !(x > 0) so that NaN also ends here. With the built-in limits 45 seconds give 0,
  // and 10800 seconds are cut to 7200.
  if (!settings.enabled || !(awaySeconds > 0) || awaySeconds < settings.minAwayMinutes * 60) return 0;
  return std::min(awaySeconds, settings.maxAwayMinutes * 60);
}

}  // namespace park
