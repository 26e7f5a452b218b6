#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/reflect/asset.hpp"

namespace park {

// The quest entries of the daily board. The position of an entry is its ID, and the slots rely
// on the layout: entry 0 is slot 1's (areas opened), entries 1 to 4 slot 2's (served visitors),
// entries 5 to the last slot 3's (a station upgrade reaching level ID - 3). At least six entries.
class DailyQuestsData : public engine::Asset {
  JP_ASSET(DailyQuestsData)
 public:
  static constexpr int kMinEntries = 6;

  struct QuestData {
    std::string QuestName;
    std::string QuestInfo;
    std::int32_t ActionCount = 0;  // target
    std::int32_t Bonus = 0;        // money paid on claim
    bool Completed = false;        // mirror of the stored completion flag

    void Describe(engine::Fields& f) {
      f("QuestName", QuestName);
      f("QuestInfo", QuestInfo);
      f("ActionCount", ActionCount);
      f("Bonus", Bonus);
      f("Completed", Completed);
    }
  };

  std::vector<QuestData> QuestDatas;

  void Describe(engine::Fields& f) override { f("QuestDatas", QuestDatas); }
};

}  // namespace park
