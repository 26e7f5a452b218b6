#pragma once
#include "engine/scene/component.hpp"

namespace park {

// Decides once per scene load whether a new calendar day has begun since the day stored at the
// last start or quit. The daily quests and the reward calendar read IsNewDay while they start,
// so this component wakes before both (execution order kExecutionOrder).
//
// The day decided here is stored at once (and again at quit): a crash or a scene reload right
// after a start must not make the next start count the same day as new again.
class EveryDayManager : public engine::Component {
  JP_COMPONENT(EveryDayManager)
 public:
  static constexpr int kExecutionOrder = -90;
  static constexpr const char* kLastCurrentDayKey = "LastCurrentDay";

  // Set when a start sees a day other than the stored one; stays set while that scene runs.
  inline static bool IsNewDay = false;

  void OnWake() override;
  void OnQuit() override;
  void OnDestroyed() override;

  // Compares today's day of the month with the stored one and stores today.
  static void DecideDay();
  // Stores today's day of the month and flushes the store.
  static void SaveDay();
};

}  // namespace park
