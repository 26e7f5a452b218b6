/*
 * Keeps the shown park revenue and served visitor count in step with signals from the park.
 * Revenue changes pass through the product of the running boosts and are not stored here. Visitors
 * are counted from wake, joined with the stored count at start, and written on each change after
 * that.
 */
#include "game/meta/state_manager.hpp"

#include <cmath>

#include "engine/core/saturate.hpp"
#include "engine/reflect/registry.hpp"
#include "engine/ui/label.hpp"
#include "game/core/number_format.hpp"
#include "game/core/park_context.hpp"
#include "game/core/pref_store.hpp"

namespace park {

JP_REGISTER_COMPONENT(StateManager, StateManager::kExecutionOrder);

namespace {
// Three decimal places, ties to even.
double Round3(double v) {
  const double scaled = v * 1000.0;
  // 0.0625 scales to 62.5, which rounds to the even 62 and gives 0.062.
  const double r = std::nearbyint(scaled);  // the default rounding mode takes ties to even
  return r / 1000.0;
}
}  // namespace

void StateManager::Describe(engine::Fields& f) {
  f("_parkRevenue", _parkRevenue);
  f("_visitorsCount", _visitorsCount);
  f("_parkRevenueText", _parkRevenueText);
  f("_visitorsCountText", _visitorsCountText);
}

std::string StateManager::RevenueText(double v) {
  double shown = Round3(v);
  const char* suffix = "";
  // The largest unit is tested first, and the limits are strict: 1000 stays "1000" while 1500
  // becomes "1.5K".
  if (v > 1000000000.0) {
    shown = Round3(v / 1000000000.0);
    suffix = "B";
  } else if (v > 1000000.0) {
    shown = Round3(v / 1000000.0);
    suffix = "M";
  } else if (v > 1000.0) {
    shown = Round3(v / 1000.0);
    suffix = "K";
  }
  return FormatGeneral(shown) + suffix;
}

void StateManager::OnWake() {
  instance = this;
  if (ParkContext* park = ParkContext::Of(*this)) {
    parkLinks_.push_back(park->parkRevenueChanged.Connect([](double delta) {
      // With a factor of 2, a pad's 100 adds 200; the boost's end halves the figure, leaving the
      // pad's own 100.
      if (StateManager* s = Instance()) s->SetParkRevenue(static_cast<float>(s->ParkRevenue() + delta * s->revenueFactor_));
    }));
    parkLinks_.push_back(park->visitorsCount.Connect([](int count) {
      if (StateManager* s = Instance()) s->SetVisitorsCount(engine::SaturatingAdd(s->VisitorsCount(), count));
    }));
  }
  // Fills the labels with the starting values. The visitor count is not stored yet, because
  // loaded_ is still false.
  SetParkRevenue(_parkRevenue);
  SetVisitorsCount(_visitorsCount);
}

void StateManager::OnDestroyed() {
  if (instance.LifeHandle() != LifeHandle()) return;
  instance.Reset();
  parkLinks_.clear();
}

void StateManager::OnStart() {
  // What was counted before this start stays in the sum.
  if (PrefStore::HasKey(kServedVisitorsKey)) {
    const std::int32_t stored = PrefStore::GetInt(kServedVisitorsKey, 0);
    // Set before the call below, which would otherwise skip storing the sum. With 3 counted since
    // wake and 40 stored, 43 is shown and written.
    loaded_ = true;
    SetVisitorsCount(engine::SaturatingAdd(_visitorsCount, stored));
  } else {
    loaded_ = true;
    if (_visitorsCount != 0) SetVisitorsCount(_visitorsCount);
  }
}

void StateManager::SetParkRevenue(float value) {
  _parkRevenue = value;
  if (engine::Label* label = _parkRevenueText.Get()) label->SetText(RevenueText(value) + kPerMinute);
}

void StateManager::ScaleParkRevenue(double factor) {
  // Kept apart from the figure so that later pad changes get the same factor.
  revenueFactor_ *= factor;
  SetParkRevenue(static_cast<float>(_parkRevenue * factor));
}

void StateManager::SetVisitorsCount(std::int32_t value) {
  _visitorsCount = value;
  if (engine::Label* label = _visitorsCountText.Get()) label->SetText(std::to_string(value));
  // Before the stored count is read, writing here would replace it with the small count since
  // wake.
  if (loaded_) PrefStore::SetInt(kServedVisitorsKey, value);
}

void StateManager::Save() {
  PrefStore::SetInt(kServedVisitorsKey, _visitorsCount);
  PrefStore::Save();
}

void StateManager::OnQuit() { Save(); }

}  // namespace park
