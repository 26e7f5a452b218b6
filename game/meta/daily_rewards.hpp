#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/clock.hpp"
#include "engine/reflect/asset.hpp"
#include "game/core/held_catalogue.hpp"

namespace park {

class DailyReward;

// The asset-driven reward calendar: counts whole days since the player's first day and lets
// the reward whose position equals that count be claimed once. Once the count reaches the last
// reward, the calendar starts over from the next Initialize.
class DailyRewards : public engine::Asset {
  JP_ASSET(DailyRewards)
 public:
  static constexpr const char* kPath = "DailyRewards.json";
  static constexpr const char* kFirstDayKey = "FIRST_DAY";

  // Loaded from kPath and initialised on first use, and again in the next app (whose store may
  // hold another first day); null (logged) when it cannot be loaded.
  static std::shared_ptr<DailyRewards> Instance();
  // Holds `calendar` instead (tests and tools); null drops the held one. Not initialised here.
  static void SetInstance(std::shared_ptr<DailyRewards> calendar);

  std::vector<std::shared_ptr<DailyReward>> dailyRewards;  // in claim order

  void Describe(engine::Fields& f) override;

  int RewardCount() const { return static_cast<int>(dailyRewards.size()); }
  // The local date and time.
  static engine::DateTime Now();
  // Whole days from FirstDay to Now (whole hours first, then divided by 24).
  int DayOffset() const;
  // Time left until the next day boundary, counted from the first day's time of day.
  engine::TimeSpan TimeOffset() const;
  // The stored first day; Now when none is stored, or when the stored text does not read as a
  // date (warned).
  engine::DateTime FirstDay() const;

  // Stores the first day when there is none, hands every reward its position, and starts over
  // once the day count has reached the last reward.
  void Initialize();
  // Forgets the first day and every claim.
  void Reset();

 private:
  void SetFirstDay(const engine::DateTime& value);
  inline static HeldCatalogue<DailyRewards> instance;
};

}  // namespace park
