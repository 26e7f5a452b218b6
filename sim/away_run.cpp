/*
 * Runs the park's ordinary frames with no player, picture or sound for a span of game time and
 * sums up what came of it. PlayAway puts the app into that state, calls Frame until the game clock
 * reaches the end and takes the totals through the counting helpers; a run that gets to its end
 * then commits the store. Visitors and goods are running totals, so the summary holds the
 * difference between two readings, while the money is simply what lies on the piles at the end.
 * ShowAwayPopup puts a summary on the popup stack.
 */
#include "sim/away_run.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "engine/audio/audio.hpp"
#include "engine/engine.hpp"
#include "game/characters/player_presence.hpp"
#include "game/core/secured_double.hpp"
#include "game/meta/state_manager.hpp"
#include "game/production/chip_factory.hpp"
#include "game/stacks/money_place.hpp"
#include "game/stacks/money_value.hpp"
#include "game/stacks/sort_object.hpp"
#include "game/stacks/sort_slot.hpp"
#include "game/ui/notification_popup.hpp"
#include "game/ui/stack_ui.hpp"

namespace park {
namespace {

std::int64_t ItemsMade(engine::Scene& scene) {
  std::int64_t n = 0;
  for (ChipFactory* f : scene.FindObjectsOfType<ChipFactory>(true)) n += f->itemsMade;
  return n;
}

// A pile without a slot is skipped, and an empty place or an object without a MoneyValue adds
// nothing to the sum.
double MoneyOnPiles(engine::Scene& scene) {
  SecuredDouble total;
  for (MoneyPlace* pile : scene.FindObjectsOfType<MoneyPlace>()) {
    SortSlot* slot = pile->sortSlot.Get();
    if (!slot) continue;
    for (SortObject* bill : slot->SortObjects())
      if (MoneyValue* v = bill ? bill->GetComponent<MoneyValue>() : nullptr) total = total + v->value;
  }
  return total.Value();
}

// The park statistics' count; the stored key is shared with the quest board, which resets its
// own count each day.
int VisitorsServed(const engine::PreferenceStore& prefs) {
  if (StateManager* stats = StateManager::Instance()) return stats->VisitorsCount();
  return prefs.GetInt(StateManager::kServedVisitorsKey);
}

// Rounds to whole minutes before splitting off the hours, so the minutes never read 60: 3599 s
// becomes 60 minutes and prints "1 h 00 min", 5400 s prints "1 h 30 min".
std::string Duration(double seconds) {
  const long total = std::lround(std::max(0.0, seconds) / 60.0);
  const long hours = total / 60, minutes = total % 60;
  char buf[48];
  if (hours > 0) std::snprintf(buf, sizeof buf, "%ld h %02ld min", hours, minutes);
  else std::snprintf(buf, sizeof buf, "%ld min", minutes);
  return buf;
}

}  // namespace

std::string AwaySummary::Text() const {
  return "The park played " + Duration(seconds) + " without you.\n" + std::to_string(visitorsServed) + " visitors served\n" +
         SecuredDouble(moneyOnPiles).FormattedString() + " waiting on the money piles\n" + std::to_string(goodsMade) +
         " chips and cards made";
}

AwaySummary PlayAway(engine::App& app, double seconds, const AwayRunOptions& options) {
  using WallClock = std::chrono::steady_clock;
  AwaySummary summary;
  // Written as a negation so that NaN is turned away too, before anything on the app is changed.
  if (!(seconds > 0)) return summary;
  const auto wallStart = WallClock::now();
  engine::PreferenceStore& prefs = app.prefs();
  engine::Scene& scene = app.scene();
  const bool wasMuted = app.audio().muted();
  prefs.HoldCommits(true);
  app.audio().SetMuted(true);
  std::function<void()> render = std::move(app.onRender);
  // A moved-from std::function is left in an unspecified state, so it has to be emptied explicitly
  // to keep the callback from running.
  app.onRender = nullptr;
  const bool wasDrawing = app.drawing;
  app.drawing = false;
  SetPlayerAbsent(scene, true);

  const double start = app.time().time;
  // The loop ends a billionth of a second short of this, so rounding in the summed frame times
  // cannot cost an extra frame.
  const double end = start + seconds;
  const std::uint64_t firstFrame = app.time().frameCount;
  int visitorsBefore = 0;
  std::int64_t itemsBefore = 0;
  double nextReport = options.progressDelay;
  bool reported = false;
  // The counts start after the first frame: on a fresh start that frame builds the stations and
  // reads the stored counters.
  while (app.time().time < end - 1e-9) {
    app.Frame();
    if (options.afterFrame) options.afterFrame();
    if (app.time().frameCount == firstFrame + 1) {
      visitorsBefore = VisitorsServed(prefs);
      itemsBefore = ItemsMade(scene);
    }
    if (options.onProgress) {
      const double wall = std::chrono::duration<double>(WallClock::now() - wallStart).count();
      if (wall >= nextReport) {
        // Counted from this call and not from when it was due, so slow frames do not cause a burst
        // of reports.
        nextReport = wall + options.progressPeriod;
        reported = true;
        if (!options.onProgress(std::clamp((app.time().time - start) / seconds, 0.0, 1.0))) {
          summary.stopped = true;
          break;
        }
      }
    }
  }
  summary.seconds = app.time().time - start;
  summary.frames = app.time().frameCount - firstFrame;
  summary.visitorsServed = std::max(0, VisitorsServed(prefs) - visitorsBefore);
  summary.goodsMade = std::max<std::int64_t>(0, ItemsMade(scene) - itemsBefore);
  summary.moneyOnPiles = MoneyOnPiles(scene);
  summary.wallSeconds = std::chrono::duration<double>(WallClock::now() - wallStart).count();
  app.onRender = std::move(render);
  app.drawing = wasDrawing;
  if (summary.stopped) return summary;  // still held: closing the store drops the run
  if (options.playerReturns) SetPlayerAbsent(scene, false);
  app.audio().SetMuted(wasMuted);
  // The hold has to end before Save, or the run's result would stay out of the save file.
  prefs.HoldCommits(false);
  prefs.Save();
  // Only a caller that has already seen progress gets the closing 1.0; the answer is ignored
  // because the run is over.
  if (reported) options.onProgress(1.0);
  return summary;
}

bool ShowAwayPopup(const AwaySummary& summary) {
  StackUI* stack = StackUI::Instance();
  if (!stack) {
    engine::Log::Warning("Away: no StackUI in the scene; the summary is not shown");
    return false;
  }
  IFrame* frame = stack->ShowNamed("NotificationPopup", {}, false, true);
  // The cast gives null for a null frame as well as for one of another type, so one check covers
  // both.
  auto* popup = dynamic_cast<NotificationPopup*>(frame);
  if (!popup) {
    engine::Log::Warning("Away: the scene has no NotificationPopup; the summary is not shown");
    return false;
  }
  popup->UpdateUI("While you were away", summary.Text());
  return true;
}

}  // namespace park
