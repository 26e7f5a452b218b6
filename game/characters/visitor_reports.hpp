#pragma once
// Where the visitors report finished visits: the daily quests' served-visitor count and the park
// statistics' visitor count. Each of those systems fills its entry while it runs and clears it
// when it goes away; an empty entry means the system is not in this park and nothing is counted.
#include <functional>

namespace park {

struct VisitorReports {
  // Raises DailyQuestsManager.ServedVisitors by `count`.
  inline static std::function<void(int count)> servedVisitors;
  // Raises StateManager.VisitorsCount by `count`.
  inline static std::function<void(int count)> visitorsCount;

  // Reports `count` served visitors to both counters.
  static void Served(int count) {
    if (servedVisitors) servedVisitors(count);
    if (visitorsCount) visitorsCount(count);
  }
  static void Clear() {
    servedVisitors = nullptr;
    visitorsCount = nullptr;
  }
};

}  // namespace park
