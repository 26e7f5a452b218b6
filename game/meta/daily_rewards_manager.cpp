/*
 * Runs the seven-day reward popup: OnWake reads the day, the claim flag and the waiting amount,
 * then draws the calendar. GetReward takes today's amount and either pays it at once or, on day 1
 * in a park without revenue, adds it to waiting_. OnFrame pays that amount as soon as the park
 * earns. StartNewDay changes only the store, so it must run before OnWake for the new day to show.
 */
#include "game/meta/daily_rewards_manager.hpp"

#include <algorithm>
#include <string>

#include "engine/core/log.hpp"
#include "engine/reflect/registry.hpp"
#include "engine/scene/scene.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/label.hpp"
#include "game/core/game.hpp"
#include "game/core/pref_store.hpp"
#include "game/meta/every_day_manager.hpp"
#include "game/meta/state_manager.hpp"

namespace park {

JP_REGISTER_COMPONENT(DailyRewardsManager, DailyRewardsManager::kExecutionOrder);

// _day and _rewardTodayGetted are overwritten from PrefStore in OnWake, so values set through
// these fields do not last.
void DailyRewardsManager::Describe(engine::Fields& f) {
  f("_popup", _popup);
  f("_rewardPopup", _rewardPopup);
  f("_rewardPopupBonusText", _rewardPopupBonusText);
  f("_rewardPopupNoteText", _rewardPopupNoteText);
  f("_waitingText", _waitingText);
  f("_bonusText", _bonusText);
  f("_clearIcon", _clearIcon);
  f("_focusIcon", _focusIcon);
  f("_claimButtons", _claimButtons);
  f("_rewards", _rewards);
  f("_day", _day);
  f("_rewardTodayGetted", _rewardTodayGetted);
  f.Action("GetReward", &DailyRewardsManager::GetReward);
  f.Action("OpenPopup", &DailyRewardsManager::OpenPopup);
  f.Action("ClosePopup", &DailyRewardsManager::ClosePopup);
  f.Action("CloseRewardPopup", &DailyRewardsManager::CloseRewardPopup);
}

template <class T>
T* DailyRewardsManager::Slot(const std::vector<engine::Ref<T>>& list, int index, const char* listName) {
  if (index >= 0 && index < static_cast<int>(list.size())) return list[static_cast<std::size_t>(index)].Get();
  // One flag serves all the lists, so only the first short list is reported. An empty reference
  // inside the range returns null without a warning.
  if (!warnedShort_) {
    warnedShort_ = true;
    engine::Log::Warning(std::string("[DailyRewardsManager] ") + listName + " has " + std::to_string(list.size()) +
                         " entries; day slot " + std::to_string(index + 1) + " is skipped");
  }
  return nullptr;
}

int DailyRewardsManager::StoredDay() {
  // A missing key reads as day 1 without a warning; a stored 0 or 8 is reported and also becomes
  // day 1.
  const int day = PrefStore::GetInt(kDailyRewardsDayKey, 1);
  if (day >= 1 && day <= kDays) return day;
  engine::Log::Warning("[DailyRewardsManager] Stored \"DailyRewardsDay\" " + std::to_string(day) +
                       " lies outside 1 to 7; day 1 is used");
  return 1;
}

void DailyRewardsManager::StartNewDay() {
  PrefStore::DeleteKey(kRewardGettedTodayKey);
  // The remainder wraps the week: day 3 becomes 4, and day 7 becomes 1.
  PrefStore::SetInt(kDailyRewardsDayKey, StoredDay() % kDays + 1);
}

void DailyRewardsManager::OnWake() {
  instance = this;
  _rewardTodayGetted = PrefStore::GetInt(kRewardGettedTodayKey, 0) == 1;
  _day = StoredDay();
  // A negative stored amount counts as nothing waiting.
  waiting_ = std::max(0, PrefStore::GetInt(kRewardWaitingKey, 0));
  if (EveryDayManager::IsNewDay || !_rewardTodayGetted) OpenPopup();
  FillCalendar();
  ShowWaiting();
}

void DailyRewardsManager::FillCalendar() {
  for (int i = 0; i < kDays; ++i) {
    if (engine::Label* label = Slot(_bonusText, i, "_bonusText")) {
      if (i < static_cast<int>(_rewards.size())) label->SetText(std::to_string(_rewards[static_cast<std::size_t>(i)]));
      else engine::Log::Warning("[DailyRewardsManager] _rewards has no amount for day slot " + std::to_string(i + 1));
    }
  }
  // Days count from 1 but the lists from 0, so day 3 uses index 2.
  const int today = _day - 1;
  if (engine::SceneObject* focus = Slot(_focusIcon, today, "_focusIcon")) focus->SetActive(true);
  // Only today's slot can be claimed; the others look it, so a player does not tap them in vain.
  for (int i = 0; i < static_cast<int>(_claimButtons.size()) && i < kDays; ++i)
    if (engine::Button* other = _claimButtons[static_cast<std::size_t>(i)].Get()) other->interactable = i == today && !_rewardTodayGetted;
  if (engine::Button* button = Slot(_claimButtons, today, "_claimButtons")) {
    claimButton_ = button;
    // Attached even when today's reward is already taken; GetReward then returns at its first
    // check.
    claimListener_ = button->onClick.Add([this] { GetReward(); });
  }
  // Marks every day up to today, then takes today's mark off again if it is unclaimed. On an
  // unclaimed day 3, indexes 0 and 1 keep their marks and index 2 loses it.
  for (int i = 0; i <= today; ++i)
    if (engine::SceneObject* mark = Slot(_clearIcon, i, "_clearIcon")) mark->SetActive(true);
  if (!_rewardTodayGetted)
    if (engine::SceneObject* mark = Slot(_clearIcon, today, "_clearIcon")) mark->SetActive(false);
}

std::int32_t DailyRewardsManager::RewardAmount() const {
  const int today = _day - 1;
  // A day without a listed amount is worth 0 instead of reading past the end of the list.
  return today >= 0 && today < static_cast<int>(_rewards.size()) ? _rewards[static_cast<std::size_t>(today)] : 0;
}

namespace {
bool ParkEarns() {
  if (StateManager* stats = StateManager::Instance()) return stats->ParkRevenue() > 0;
  static bool reported = false;
  if (!reported) {
    reported = true;
    engine::Log::Warning("[DailyRewardsManager] No StateManager in the park: the first day's reward is paid without "
                         "waiting for the park to earn");
  }
  return true;
}
}  // namespace

// Only day 1 depends on revenue; for other days ParkEarns is not even asked.
bool DailyRewardsManager::PaysNow(int day) { return day != 1 || ParkEarns(); }

void DailyRewardsManager::GetReward() {
  if (_rewardTodayGetted) return;
  const int today = _day - 1;
  if (engine::Button* button = claimButton_.Get()) {
    // Drops every click listener on the button, including ones added elsewhere.
    button->onClick.RemoveAll();
    button->interactable = false;
  }
  if (engine::SceneObject* mark = Slot(_clearIcon, today, "_clearIcon")) mark->SetActive(true);
  // Set before any payment, so a second call during the rest of this method returns at the top.
  _rewardTodayGetted = true;

  const std::int32_t amount = RewardAmount();
  ClosePopup();
  if (PaysNow(_day)) {
    Pay(amount);
  } else {
    // A park without income would be paid nothing: the claim is kept until the park earns.
    waiting_ += amount;
    // Not flushed here: the Save at the end writes the waiting amount and the claim flag out
    // together, so neither is kept without the other.
    PrefStore::SetInt(kRewardWaitingKey, waiting_);
    ShowWaiting();
    ShowRewardPopup(amount, kWaitingNote);
  }
  Save();
}

void DailyRewardsManager::OnFrame() {
  // The amount is tested first, so the park's revenue is looked up only while something is
  // waiting.
  if (waiting_ <= 0 || !ParkEarns()) return;
  const std::int32_t amount = waiting_;
  // Cleared in memory and in the store before paying, so the next frame cannot pay the same amount
  // again.
  waiting_ = 0;
  PrefStore::DeleteKey(kRewardWaitingKey);
  ShowWaiting();
  Pay(amount);
  PrefStore::Save();
}

void DailyRewardsManager::Pay(std::int32_t amount) {
  if (Game* game = Game::Instance()) game->gameData.AddMoney(SecuredDouble(static_cast<double>(amount)));
  else engine::Log::Error("[DailyRewardsManager] No Game: the reward was not paid");
  // The empty note replaces a waiting note that an earlier claim may have left in the popup.
  ShowRewardPopup(amount, "");
}

void DailyRewardsManager::ShowRewardPopup(std::int32_t amount, const std::string& note) {
  if (engine::SceneObject* popup = _rewardPopup.Get()) popup->SetActive(true);
  if (engine::Label* label = _rewardPopupBonusText.Get()) label->SetText(std::to_string(amount));
  if (engine::Label* label = _rewardPopupNoteText.Get()) label->SetText(note);
}

void DailyRewardsManager::ShowWaiting() {
  if (engine::Label* label = _waitingText.Get()) {
    label->SetText(waiting_ > 0 ? std::string(kWaitingNote) + ": " + std::to_string(waiting_) : std::string());
    // The label's whole object is hidden when nothing waits, so anything placed under it
    // disappears too.
    label->sceneObject()->SetActive(waiting_ > 0);
  }
}

void DailyRewardsManager::OpenPopup() {
  if (engine::SceneObject* popup = _popup.Get()) popup->SetActive(true);
}

void DailyRewardsManager::ClosePopup() {
  if (engine::SceneObject* popup = _popup.Get()) popup->SetActive(false);
}

void DailyRewardsManager::CloseRewardPopup() {
  if (engine::SceneObject* popup = _rewardPopup.Get()) popup->SetActive(false);
}

// waiting_ is not written here; GetReward and OnFrame store it when it changes. An unclaimed day
// is stored as 0, which OnWake reads the same way as a missing key.
void DailyRewardsManager::Save() {
  PrefStore::SetInt(kRewardGettedTodayKey, _rewardTodayGetted ? 1 : 0);
  PrefStore::SetInt(kDailyRewardsDayKey, _day);
  PrefStore::Save();
}

void DailyRewardsManager::OnQuit() { Save(); }

void DailyRewardsManager::OnDestroyed() {
  // A manager that has been replaced must not clear its successor's registration.
  if (instance.LifeHandle() == LifeHandle()) instance.Reset();
}

}  // namespace park
