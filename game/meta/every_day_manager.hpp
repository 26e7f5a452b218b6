#pragma once
#include "engine/scene/component.hpp"

namespace park {

// Decides once per scene load whether a new calendar day has begun since the day stored at the
// last start. The daily quests and the reward calendar read IsNewDay while they start, so this
// component wakes before both (execution order kExecutionOrder).
//
// The day is stored when it is decided, never at quit: a run that plays past midnight belongs to
// the day it started on, and the next start is that next day. On a new day every new-day value
// (the calendar's next slot, the quest board's resets) is written with the day in one commit, so
// a kill at any moment leaves either the old day with its values or the new day with its own.
class EveryDayManager : public engine::Component {
  JP_COMPONENT(EveryDayManager)
 public:
  static constexpr int kExecutionOrder = -90;
  // The date of the last start, as DateManager::GetCurrentDate gives it.
  static constexpr const char* kLastCurrentDayKey = "LastCurrentDay";

  // Set when a start sees a later date than the stored one; stays set while that scene runs.
  inline static bool IsNewDay = false;

  void OnWake() override;
  void OnDestroyed() override;

  // Compares today's date with the stored one. A later date is a new day; an earlier one (a clock
  // moved back) is not, and the later stored date is kept, so moving the clock to and fro pays
  // no day twice.
  static void DecideDay();
};

}  // namespace park
