#pragma once
#include "engine/scene/component.hpp"
#include "game/core/secured_double.hpp"
#include "game/stacks/zone_timer.hpp"

namespace engine {
class Collider;
class SceneObject;
}  // namespace engine

namespace park {

class SortObject;
class SortSlot;
class TextEffect;

// A machine's money pile. A character standing in its zone collects it bill by bill: each bill
// flies to the character, its value goes to the balance and a "+value" text rises over it.
// Bills that follow each other faster than a text can be read add up in one text; a new text
// that starts while the last one still rises stands beside it rather than on it.
class MoneyPlace : public engine::Component, public ZoneTimer {
  JP_COMPONENT(MoneyPlace)
 public:
  // The pile's stack of bills.
  engine::Ref<SortSlot> sortSlot;

  void Describe(engine::Fields& f) override;
  void OnZoneStay(engine::Collider& other) override;

  // Adds a bill to the pile with the arc.
  void Add(SortObject* bill);
  // Collects the pile's top bill for the character whose stack object is `target`.
  void Put(engine::SceneObject* target);

 private:
  void Pop(engine::SceneObject* target, const SecuredDouble& value);
  bool warnedText_ = false;
  engine::Ref<TextEffect> pop_;
  SecuredDouble popValue_;
  double popAt_ = -1;
  int pops_ = 0;
};

}  // namespace park
