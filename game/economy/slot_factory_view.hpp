#pragma once
#include "game/economy/slot_view.hpp"

namespace park {

class FactoryResource;

// The pad of a chip or card factory: its levels come from a FactoryResource.
class SlotFactoryView : public SlotView {
  JP_COMPONENT(SlotFactoryView)
 public:
  SecuredDouble CostMax() override;
  bool IsMaxLevel() override;

  // The pad's resource as a factory resource, or null.
  FactoryResource* Resource() const;
};

}  // namespace park
