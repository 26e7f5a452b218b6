#pragma once
#include "engine/scene/component.hpp"

namespace park {

class SlotView;

// Base of a station body (a factory or a machine): it knows the pad that owns it and reads its
// level's data through it.
class SlotBase : public engine::Component {
  JP_COMPONENT(SlotBase)
 public:
  // The owning pad.
  engine::Ref<SlotView> slotView;

  void Describe(engine::Fields& f) override;

  // Stores the pad, then applies the current level.
  virtual void Initialize(SlotView* view);
  // Applies the pad's current level; the bodies that derive from this do the work.
  virtual void UpdateInfo();
  // Puts a machine body on the park's list of machines (once) and says so; other bodies are no
  // machines. Virtual so that pads, below the machines, need not know them.
  virtual bool JoinMachineList() { return false; }
};

}  // namespace park
