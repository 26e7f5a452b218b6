#pragma once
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

}  // namespace park
