#pragma once
#include "engine/scene/component.hpp"
#include "game/core/bot_data.hpp"

namespace park {

// The purchase pad of one employee slot. At game start it receives the live record of its slot
// and brings in the employee when one is already hired.
class BotSlotView : public engine::Component {
 public:
  virtual void Initialize(BotData& data) = 0;
};

}  // namespace park
