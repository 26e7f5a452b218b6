#pragma once
#include "engine/scene/component.hpp"
#include "game/core/slot_data.hpp"

namespace park {

// The purchase pad of one station slot. At game start it receives the live record of its slot
// and builds the station when that is already bought.
class SlotView : public engine::Component {
 public:
  virtual void Initialize(SlotData& data) = 0;
};

}  // namespace park
