#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "engine/reflect/asset.hpp"

namespace engine {
class Sprite;
}

namespace park {

class DailyRewards;

// One reward of the asset-driven calendar. It can be claimed once, on the day whose count since
// the calendar's first day equals its position in the list.
class DailyReward : public engine::Asset {
 public:
  static constexpr const char* kKeyPrefix = "DAILY_REWARD";

  std::string id;
  std::shared_ptr<engine::Sprite> sprite;
  std::string description;
  std::int32_t Index = 0;                    // position in the calendar, set by Initialize
  engine::Ref<DailyRewards> dailyRewards;    // the owning calendar, set by Initialize

  // ---- virtual operations, in this order ----
  virtual std::string Description() const { return description; }
  virtual void Initialize(DailyRewards* owner, std::int32_t index);
  // Claims the reward when it is active.
  virtual void Get();
  // What claiming gives.
  virtual void GetReward() = 0;

  // "DAILY_REWARD" + Index.
  std::string Key() const;
  bool GotReward() const;
  void SetGotReward(bool value);
  // Not yet claimed, and today is its day.
  bool Active() const;
  // Forgets the claim.
  void Reset();

  // Integer flags holding 1 or 0; only a stored 1 reads true, a missing key reads `defaultValue`.
  static void SetBool(const std::string& key, bool value);
  static bool GetBool(const std::string& key, bool defaultValue);

 protected:
  void DescribeReward(engine::Fields& f);
};

}  // namespace park
