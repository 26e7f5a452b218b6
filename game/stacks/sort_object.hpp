#pragma once
#include <cstdint>
#include <memory>

#include "engine/core/math.hpp"
#include "engine/scene/component.hpp"
#include "engine/tween/easing_curve.hpp"
#include "engine/tween/tween.hpp"

namespace engine {
class SceneObject;
}  // namespace engine

namespace park {

class ObjectType;
class SortManager;

// One carried or stored item (a box, a chip, a card, a money bill). It lies in a column
// (SortManager) whose local frame is its base; the column places it, the item only knows how to
// travel to its place.
class SortObject : public engine::Component {
  JP_COMPONENT(SortObject)
 public:
  // The column in whose frame the item was last placed. Not owning.
  engine::Ref<SortManager> sortManager;
  // How far the item raises the items above it.
  float height = 0.2f;
  // Vertical easing of a move that ends higher than it starts (overshoots and drops: the arc).
  std::shared_ptr<engine::EasingCurveAsset> acYUp;
  // Vertical easing of a move that ends at the same height or lower.
  std::shared_ptr<engine::EasingCurveAsset> acYDown;

  void Describe(engine::Fields& f) override;

  // Position in its column's list, -1 when the column does not hold it.
  int Index() const;
  // Where the item belongs in its column's frame: the heights of the items below it stacked up.
  engine::Vec3 Position() const;

  void Initialize(SortManager* manager);
  // Animated move to Position() in the column's frame.
  void MoveToPosition(float time);
  // Animated move to the target's world position; the item keeps its parent.
  void MoveToWorldPosition(engine::SceneObject* target, float time);
  // Instant placement at Position(), turned like the column.
  void ToPosition();

  // Seconds the item squashes and springs back after landing in its column (shown frames only).
  static constexpr double kSquashTime = 0.32;

 private:
  friend class ObjectType;
  // The kind mark ObjectType found on the item, kept while the item's TreeVersion holds: a mark
  // that comes or goes changes that number.
  mutable engine::Ref<ObjectType> mark_;
  mutable std::uint64_t markVersion_ = 0;
  mutable bool markKnown_ = false;

  // Ends a running squash at the rest scale and forgets the landing of an earlier move.
  void StopSquash();
  void Squash();
  std::uint32_t moveSerial_ = 0;
  engine::Tween squash_;
};

}  // namespace park
