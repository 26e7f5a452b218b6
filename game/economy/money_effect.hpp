#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/reflect/event.hpp"
#include "engine/scene/component.hpp"

namespace engine {
class EasingCurveAsset;
class SceneObject;
}  // namespace engine

namespace park {

class Character;

// The spend trigger of a purchase pad. Once a character has stood still in the zone for
// `standStillSeconds` and while the player has money, a bill flies from the character into the
// pad every period, the pad pops, and the pad's actions (its spending step) run once. It never
// changes the money itself. The wait keeps a pad from taking money from someone who only
// passes over it or pauses for a frame while turning.
class MoneyEffect : public engine::Component {
  JP_COMPONENT(MoneyEffect)
 public:
  static constexpr float kPopScale = 1.2f;
  static constexpr float kPopTime = 0.1f;

  // The flying bill: a plain visual, destroyed on arrival.
  engine::Ref<engine::SceneObject> moneyPrefab;
  // Where a bill starts, from the character's position.
  engine::Vec3 offset{0, 1, 0};
  // Seconds between two bills.
  float timeGenRate = 0.1f;
  // How long a character must stand still on the pad before the first bill; moving again
  // starts the wait over.
  float standStillSeconds = 0.5f;
  // Flight time of a bill.
  float timeMove = 0.3f;
  // Vertical easing when the pad is higher than the character, and otherwise.
  std::shared_ptr<engine::EasingCurveAsset> acYUp;
  std::shared_ptr<engine::EasingCurveAsset> acYDown;
  // Run once per bill; content wires the pad's SpendMoney here.
  engine::Event onClick;
  // The pad's resting scale, taken when the component starts.
  engine::Vec3 scaleFirst{1, 1, 1};

  void Describe(engine::Fields& f) override;
  void OnStart() override;
  void OnZoneEnter(engine::Collider& other) override;
  void OnZoneExit(engine::Collider& other) override;
  void OnDisabled() override;

  // Stops every running spend routine of this pad.
  void StopSpend();
  // Spend routines running now.
  std::size_t SpendCount() const;

 private:
  engine::Routine Spend(engine::Ref<Character> character);
  // A bill from the character standing at `targetPosition` into the pad.
  void FlyBill(const engine::Vec3& targetPosition);
  void Pop();
  std::vector<engine::RoutineId> spends_;
  // Raised by every stop, so a routine stopped from inside its own actions ends there.
  std::uint64_t stopGeneration_ = 0;
};

}  // namespace park
