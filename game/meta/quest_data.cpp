/*
 * Tracks progress through the levels of one achievement. The state lives in PrefStore, not in the
 * asset: each getter reads the record anew and each setter writes it back whole. Reports raise the
 * progress, the current level's entry decides whether it can be claimed, and granting the reward,
 * raising the level and resetting are separate calls left to the caller.
 */
#include "game/meta/quest_data.hpp"

#include <algorithm>
#include <cstdint>

#include "engine/render/sprite.hpp"
#include "engine/reflect/registry.hpp"
#include "game/core/pref_store.hpp"

namespace park {

std::string QuestData::Key() const { return "Achievement_" + QuestNameText(Name); }

park::QuestProgress QuestData::QuestProgress() const {
  const std::string key = Key();
  if (std::optional<park::QuestProgress> stored = PrefStore::Get<park::QuestProgress>(key, "a new achievement record"))
    return *stored;
  park::QuestProgress fresh;
  PrefStore::Set(key, fresh);
  return fresh;
}

std::int32_t QuestData::Progress() const { return QuestProgress().Progress; }
std::int32_t QuestData::Level() const { return QuestProgress().Level; }

void QuestData::SetProgress(std::int32_t value) {
  // Rereading the whole record keeps the stored level when only the progress changes.
  park::QuestProgress record = QuestProgress();
  record.Progress = value;
  PrefStore::Set(Key(), record);
}

void QuestData::SetLevel(std::int32_t value) {
  park::QuestProgress record = QuestProgress();
  record.Level = value;
  PrefStore::Set(Key(), record);
}

// Levels count from 1, so with three entries level 3 is still open and level 4 is done.
bool QuestData::Done() const { return static_cast<std::int64_t>(Info.size()) < Level(); }

const QuestInfo* QuestData::CurrentInfo() const {
  const std::int32_t level = Level();
  if (level < 1 || static_cast<std::int64_t>(level) > static_cast<std::int64_t>(Info.size())) return nullptr;
  return &Info[static_cast<std::size_t>(level - 1)];
}

bool QuestData::CanClaim() const {
  const QuestInfo* info = CurrentInfo();
  return info && Progress() >= info->Needed;
}

void QuestData::AddProgress(std::int32_t number) {
  if (Done()) return;
  const std::int32_t progress = Progress();
  if (IsAdd) {
    // Summed in 64 bits and clamped, so a large report stops at the 32-bit limit instead of
    // overflowing.
    const std::int64_t sum = static_cast<std::int64_t>(progress) + number;
    SetProgress(static_cast<std::int32_t>(std::clamp<std::int64_t>(sum, INT32_MIN, INT32_MAX)));
  } else if (number > progress) {
    SetProgress(number);
  }
  // Runs even when a lower report left the kept maximum unchanged.
  if (OnProgressChanged) OnProgressChanged();
}

void QuestData::ResetProgress() {
  SetLevel(1);
  SetProgress(0);
}

void QuestData::UpLevel() {
  const std::int32_t level = Level();
  // Stops at the largest value, where adding one would overflow.
  if (level < INT32_MAX) SetLevel(level + 1);
}

void QuestData::GetReward(float multi) {
  if (const QuestInfo* info = CurrentInfo()) info->GetReward(multi);
}

void QuestData::Describe(engine::Fields& f) {
  f("Icon", Icon);
  f("Name", Name);
  f("IsAdd", IsAdd);
  f("Info", Info);
}

JP_REGISTER_ASSET(QuestData);

}  // namespace park
