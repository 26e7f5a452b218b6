#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/scene/component.hpp"
#include "engine/tween/tween.hpp"

namespace engine {
class SceneObject;
}

namespace park {

// Bills that fly in an arc from where the player collects money to the HUD money counter (the
// object this sits on); each arrival makes the counter pulse. Shown frames only: headless runs
// never make a bill.
class BillFlight : public engine::Component {
  JP_COMPONENT(BillFlight)
 public:
  // Seconds from the pile to the counter.
  float flightTime = 0.6f;
  // Canvas units the arc rises above the straight line.
  float arcHeight = 220;
  // Bills in the air at once; a collection beyond that shows no more bills.
  std::int32_t maxFlying = 12;
  engine::Vec2 billSize{64, 34};
  engine::Color billColor{0.31f, 0.70f, 0.35f, 1};
  // How much the counter swells when a bill arrives, and for how long.
  engine::Vec3 pulse{0.16f, 0.16f, 0};
  float pulseTime = 0.25f;

  void Describe(engine::Fields& f) override;
  void OnEnabled() override;
  void OnDisabled() override;

  // The enabled one in the current scene, or null.
  static BillFlight* Instance();
  // A bill from the screen point of `world` to the counter. False when none was sent (frames
  // not shown, no camera, the point behind it, all bills in the air).
  bool Launch(const engine::Vec3& world);
  int Flying() const;
  // A short swell of the counter; one that is running ends first, so it always settles at rest.
  void Pulse();

 private:
  engine::SceneObject* TakeBill();
  std::vector<engine::Ref<engine::SceneObject>> bills_;
  std::uint32_t launches_ = 0;
  engine::Tween pulse_;
};

}  // namespace park
