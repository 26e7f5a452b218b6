/*
 * Keeps one reward's claim as a flag in PrefStore and lets it be taken on its own day. Initialize
 * has to run first: without an owner Active is false, and Index, which names the key, is still 0.
 */
#include "game/meta/daily_reward.hpp"

#include "engine/render/sprite.hpp"
#include "game/core/pref_store.hpp"
#include "game/meta/daily_rewards.hpp"

namespace park {

void DailyReward::DescribeReward(engine::Fields& f) {
  f("id", id);
  f("sprite", sprite);
  f("description", description);
}

void DailyReward::Initialize(DailyRewards* owner, std::int32_t index) {
  dailyRewards = owner;
  Index = index;
}

std::string DailyReward::Key() const { return kKeyPrefix + std::to_string(Index); }

bool DailyReward::GotReward() const { return GetBool(Key(), false); }

void DailyReward::SetGotReward(bool value) { SetBool(Key(), value); }

bool DailyReward::Active() const {
  const DailyRewards* owner = dailyRewards.Get();
  return !GotReward() && owner && owner->DayOffset() == Index;
}

void DailyReward::Get() {
  if (!Active()) return;
  // The claim is recorded before GetReward runs, so a nested call finds Active false and cannot
  // pay twice.
  SetBool(Key(), true);
  GetReward();
}

void DailyReward::Reset() { PrefStore::DeleteKey(Key()); }

void DailyReward::SetBool(const std::string& key, bool value) { PrefStore::SetInt(key, value ? 1 : 0); }

bool DailyReward::GetBool(const std::string& key, bool defaultValue) {
  return PrefStore::GetInt(key, defaultValue ? 1 : 0) == 1;
}

}  // namespace park
