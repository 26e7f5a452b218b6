#pragma once
// Where the visitors report finished visits: the daily quests' served-visitor count and the park
// statistics' visitor count. Each of those systems fills its entry while it runs and clears it
// when it goes away; an empty entry means the system is not in this park and nothing is counted.
#include <functional>
#include <string>

#include "engine/core/log.hpp"

namespace park {

struct VisitorReports {
  // Raises DailyQuestsManager.ServedVisitors by `count`.
  inline static std::function<void(int count)> servedVisitors;
  // Raises StateManager.VisitorsCount by `count`.
  inline static std::function<void(int count)> visitorsCount;

  // Reports `count` served visitors to both counters.
  static void Served(int count) {
    if (servedVisitors) servedVisitors(count);
    else Missing("DailyQuestsManager");
    if (visitorsCount) visitorsCount(count);
    else Missing("StateManager");
  }
  // Logged once per counter; the count is skipped.
  static void Missing(const char* system) {
    static bool quests = false, stats = false;
    bool& reported = std::string(system) == "StateManager" ? stats : quests;
    if (reported) return;
    reported = true;
    engine::Log::Warning(std::string("[VisitorReports] No ") + system + " in this park: served visitors are not counted");
  }
  static void Clear() {
    servedVisitors = nullptr;
    visitorsCount = nullptr;
  }
};

}  // namespace park
