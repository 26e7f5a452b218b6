/*
 * Derives the claimable reward from the time since a stored first day. Instance loads the calendar
 * and runs Initialize, which gives the rewards their positions; they then compare these with
 * DayOffset.
 */
#include "game/meta/daily_rewards.hpp"

#include "engine/content/resources.hpp"
#include "engine/core/log.hpp"
#include "engine/reflect/registry.hpp"
#include "game/core/pref_store.hpp"
#include "game/meta/daily_reward.hpp"

namespace park {

JP_REGISTER_ASSET(DailyRewards);

namespace {
// The stored first day, when it reads as a date.
std::optional<engine::DateTime> StoredFirstDay(bool warn) {
  const std::string text = PrefStore::GetString(DailyRewards::kFirstDayKey, "");
  if (text.empty()) return std::nullopt;
  engine::DateTime parsed;
  if (!engine::DateTime::TryParse(text, &parsed)) {
    if (warn)
      engine::Log::Warning("[DailyRewards] Stored \"FIRST_DAY\" \"" + text +
                           "\" is not a date; the calendar counts from now");
    return std::nullopt;
  }
  return parsed;
}
}  // namespace

std::shared_ptr<DailyRewards> DailyRewards::Instance() {
  if (!instance.Get()) {
    std::string error;
    instance.HoldLoaded(engine::Resources::Load<DailyRewards>(kPath, &error));
    if (!instance.Get()) {
      engine::Log::Error("[DailyRewards] Cannot load " + std::string(kPath) + ": " + error);
      return nullptr;
    }
    instance.Get()->Initialize();
  }
  return instance.Get();
}

void DailyRewards::SetInstance(std::shared_ptr<DailyRewards> calendar) { instance.HoldSet(std::move(calendar)); }

void DailyRewards::Describe(engine::Fields& f) { f("dailyRewards", dailyRewards); }

engine::DateTime DailyRewards::Now() { return engine::Clock::Now(); }

engine::DateTime DailyRewards::FirstDay() const {
  // Asks without warning because the countdown comes through here every frame; Initialize reports
  // an unreadable date instead.
  if (auto stored = StoredFirstDay(false)) return *stored;
  return Now();
}

void DailyRewards::SetFirstDay(const engine::DateTime& value) { PrefStore::SetString(kFirstDayKey, value.ToString()); }

// At 47.9 hours the cast gives 47 and the division 1, so reward 1 is due. A clock set back by a
// day or more gives a negative count, which matches no reward.
int DailyRewards::DayOffset() const {
  const auto hours = static_cast<std::int64_t>((Now() - FirstDay()).TotalHours());
  return static_cast<int>(hours / 24);
}

engine::TimeSpan DailyRewards::TimeOffset() const {
  const engine::TimeSpan sinceFirst = Now() - FirstDay();
  // Removes the whole days and subtracts the rest from one day: 47.9 hours leaves 23.9, so 0.1
  // hours remain.
  return engine::TimeSpan::FromDays(1) - (sinceFirst - engine::TimeSpan::FromDays(DayOffset()));
}

void DailyRewards::Initialize() {
  if (!StoredFirstDay(true)) SetFirstDay(Now());
  for (int i = 0; i < RewardCount(); ++i) {
    if (DailyReward* reward = dailyRewards[static_cast<std::size_t>(i)].get()) reward->Initialize(this, i);
    else engine::Log::Warning("[DailyRewards] Reward " + std::to_string(i) + " of the calendar is missing");
  }
  // With seven rewards this resets from a count of 6. Until another Initialize stores a first day,
  // FirstDay answers with Now and the count stays 0.
  if (DayOffset() >= RewardCount() - 1) Reset();
}

void DailyRewards::Reset() {
  PrefStore::DeleteKey(kFirstDayKey);
  for (const auto& reward : dailyRewards)
    if (reward) reward->Reset();
}

}  // namespace park
