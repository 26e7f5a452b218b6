#pragma once
#include <vector>

#include "engine/scene/component.hpp"

namespace engine {
class SceneObject;
class Transform;
}  // namespace engine

namespace park {

class SlotMachineView;

// The visitor loader. When it starts (after Game has handed every pad its record, so the built
// machines exist) it fills the visitor pool at the customer start point: five inactive visitors
// as a reserve that opening park areas wakes one at a time, then one active visitor per built
// machine. Visitors are never destroyed; they recycle themselves between visits.
//
// Execution order 50: it starts after Game (-50), whose start initialises the pads.
class GameLoader : public engine::Component {
  JP_COMPONENT(GameLoader)
 public:
  static constexpr int kExecutionOrder = 50;
  // Visitors kept inactive as the reserve, and added beyond the built machines.
  static constexpr int kReserveCount = 5;

  // Set when the component first wakes.
  static engine::Ref<GameLoader> Instance;

  // Where new visitors appear.
  engine::Ref<engine::Transform> customerStart;
  // The visitor pool, reserve first.
  std::vector<engine::Ref<engine::SceneObject>> customers;

  void Describe(engine::Fields& f) override;
  void OnWake() override;
  void OnStart() override;
  void OnDestroyed() override;
  // The machine pads whose machine has been built (a new list).
  std::vector<SlotMachineView*> ActiveSlots() const;
  void RemoveCustomer(engine::SceneObject* g);

  // Fills the pool up to the built machines plus the reserve; the visitors made active are
  // reported as served. Stops, logged, when there is no visitor template to copy.
  void FillPool();
};

}  // namespace park
