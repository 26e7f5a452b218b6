#pragma once
#include <vector>

#include "game/economy/slot_view.hpp"

namespace park {

class MachineResource;

// The pad of a chip or card machine: its levels come from a MachineResource.
class SlotMachineView : public SlotView {
  JP_COMPONENT(SlotMachineView)
 public:
  SecuredDouble CostMax() override;
  bool IsMaxLevel() override;

  // The pad's resource as a machine resource, or null.
  MachineResource* Resource() const;
};

// The machine pads among the live Game's slotViews, in list order (a new list); none without a
// Game.
std::vector<SlotMachineView*> SlotMachineViews();

}  // namespace park
