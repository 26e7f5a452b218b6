#pragma once
#include "engine/scene/component.hpp"

namespace engine {
class Collider;
class SceneObject;
}  // namespace engine

namespace park {

class SortObject;
class SortSlot;

// A machine's money pile. A character standing in its zone collects it bill by bill: each bill
// flies to the character, its value goes to the balance and a "+value" text rises over it.
class MoneyPlace : public engine::Component {
  JP_COMPONENT(MoneyPlace)
 public:
  // The pile's stack of bills.
  engine::Ref<SortSlot> sortSlot;
  // Period between two collected bills.
  float timeRate = 0.1f;
  float timeCount = 0;

  void Describe(engine::Fields& f) override;
  void OnZoneStay(engine::Collider& other) override;

  // Adds a bill to the pile with the arc.
  void Add(SortObject* bill);
  // Collects the pile's top bill for the character whose stack object is `target`.
  void Put(engine::SceneObject* target);

 private:
  bool warnedText_ = false;
};

}  // namespace park
