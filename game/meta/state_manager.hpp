#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/signal.hpp"
#include "engine/scene/component.hpp"

namespace engine {
class Label;
}

namespace park {

// The park statistics on the game screen: the revenue per minute (rebuilt at every start by the
// station pads and the boosts) and the number of visitors served (stored). While boosts run, what
// the pads add or remove counts with the boosts' factor, as the rest of the figure does.
class StateManager : public engine::Component {
  JP_COMPONENT(StateManager)
 public:
  static constexpr int kExecutionOrder = -80;
  static constexpr const char* kServedVisitorsKey = "ServedVisitors";
  static constexpr const char* kPerMinute = "/min";

  static StateManager* Instance() { return instance.Get(); }

  float _parkRevenue = 0;
  std::int32_t _visitorsCount = 0;
  engine::Ref<engine::Label> _parkRevenueText;
  engine::Ref<engine::Label> _visitorsCountText;

  void Describe(engine::Fields& f) override;
  void OnWake() override;
  void OnStart() override;
  void OnQuit() override;
  void OnDestroyed() override;

  float ParkRevenue() const { return _parkRevenue; }
  void SetParkRevenue(float value);
  // A boost's start (factor 2) or end (0.5): multiplies the figure, and every later change of it
  // by the pads, so that a boost's end divides back exactly what the boosts multiplied.
  void ScaleParkRevenue(double factor);
  std::int32_t VisitorsCount() const { return _visitorsCount; }
  // Shows the count; stored at once once the stored count has been read.
  void SetVisitorsCount(std::int32_t value);
  void Save();

  // "100", "1000", "1.5K", "2.5M": three decimals, K above 1000, M above a million, B above a
  // billion; no grouping, no trailing zeros.
  static std::string RevenueText(double value);

 private:
  bool loaded_ = false;
  double revenueFactor_ = 1;  // product of the boosts running now
  std::vector<engine::Connection> parkLinks_;
  inline static engine::Ref<StateManager> instance;
};

}  // namespace park
