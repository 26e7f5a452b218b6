#pragma once
#include <vector>

#include "engine/core/object.hpp"
#include "engine/routine/routine.hpp"
#include "engine/scene/component.hpp"
#include "engine/scene/scene_object.hpp"
#include "game/core/bot_data.hpp"
#include "game/core/slot_data.hpp"

namespace park {

// A read-only view of the live record's machines and employees. It looks again one frame after
// it starts and after every UPGRADE, and writes what it sees to the debug log.
class GameController : public engine::Component {
  JP_COMPONENT(GameController)
 public:
  std::vector<engine::Ref<engine::SceneObject>> factoryUpgrades;
  std::vector<engine::Ref<engine::SceneObject>> machineUpgrades;
  std::vector<engine::Ref<engine::SceneObject>> employees;

  // Each read is a new list of the live records (empty without a Game).
  std::vector<SlotData*> MachineDatas() const;      // ChipMachine and CardMachine slots
  std::vector<SlotData*> UnlockedMachines() const;  // of those, level above 0
  std::vector<BotData*> BotDatas() const;
  std::vector<BotData*> UnlockedBotDatas() const;  // level above 0

  // How many times it has looked at the record.
  int RefreshCount() const { return refreshes_; }

  void Describe(engine::Fields& f) override {
    f("factoryUpgrades", factoryUpgrades);
    f("machineUpgrades", machineUpgrades);
    f("employees", employees);
  }
  void OnEnabled() override;
  void OnDisabled() override;
  void OnStart() override;

 private:
  void Refresh();
  engine::Routine RefreshNextFrame();
  int refreshes_ = 0;
};

}  // namespace park
