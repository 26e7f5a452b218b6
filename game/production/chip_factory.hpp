#pragma once
#include <cstdint>

#include "engine/routine/routine.hpp"
#include "game/core/factory_resource.hpp"
#include "game/economy/slot_base.hpp"

namespace engine {
class Label;
class SceneObject;
class Transform;
}  // namespace engine

namespace park {

class GetObjectPlace;
class MachineAnimation;
class PlaceFactory;

// A chip or card factory's body. Characters drop boxes into its intake; it takes one box at a
// time, carries it into the machine and slides a batch of items into its output. Its level
// decides both capacities and the batch size.
class ChipFactory : public SlotBase {
  JP_COMPONENT(ChipFactory)
 public:
  engine::Ref<GetObjectPlace> getObjectPlace;  // box intake
  engine::Ref<PlaceFactory> placeFactory;      // output of finished items
  engine::Ref<engine::SceneObject> chipPrefab;  // the produced item template
  engine::Ref<engine::Transform> boxStart;     // the factory's mouth: a taken box is thrown here
  engine::Ref<engine::Transform> boxEnd;       // where the box travels and disappears
  engine::Ref<engine::Transform> chipStart;    // where each item appears, turned like this point
  engine::Ref<engine::Transform> chipEnd;      // where each item travels before dropping out
  engine::Ref<engine::Label> inIngredient;     // intake fill: count/capacity
  engine::Ref<engine::Label> outIngredient;    // output fill: count/capacity
  engine::Ref<MachineAnimation> factoryAnimation;  // played as each item is made; optional
  float timeWork = 1.0f;        // pause before each attempt to take a box
  std::int32_t chipCount = 5;   // items per box; from the level
  float t1 = 0.3f;              // throw of the box to boxStart (manager boosts change it)
  float t2 = 1.0f;              // travel to boxEnd, and of each item to chipEnd
  // Items made since the body was built; not saved (the away summary counts with it).
  std::int64_t itemsMade = 0;

  void Describe(engine::Fields& f) override;
  void OnEnabled() override;
  void OnFrame() override;

  // Applies the level: both capacities and the batch size; then the labels.
  void UpdateInfo() override;
  void UpdateText();
  // Pause before each produced item: a batch always spends 2 seconds pausing.
  float ChipGenTime() const;

 private:
  engine::Routine Work();
  // Creates one item at chipStart and sends it to chipEnd, from where it drops into the output.
  void MakeItem();
  // The current level's entry; null without a pad or a level table.
  const FactoryResource::LevelData* CurrentLevel() const;
  engine::RoutineId work_;
  mutable bool warnedLevel_ = false;
  bool warnedPrefab_ = false;
};

}  // namespace park
