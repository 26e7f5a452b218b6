#pragma once
#include <cstdint>

#include "engine/routine/routine.hpp"
#include "game/stacks/place_factory.hpp"

namespace engine {
class SceneObject;
}

namespace park {

// The box supply point: an output station that keeps one box in each column of its stack,
// checking every timeGenBox seconds for a column to refill.
class BoxFactory : public PlaceFactory {
  JP_COMPONENT(BoxFactory)
 public:
  // The box item template (a stack item marked as a box).
  engine::Ref<engine::SceneObject> factoryObject;
  // Period of the refill check.
  float timeGenBox = 0.5f;

  void Describe(engine::Fields& f) override;
  void OnEnabled() override;

  // Creates `count` boxes and places each on the supply stack at once.
  virtual void GenObject(std::int32_t count);

 private:
  engine::Routine Refill();
  engine::RoutineId refill_;
  bool warned_ = false;
};

}  // namespace park
