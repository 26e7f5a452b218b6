#pragma once
#include <any>

#include "engine/scene/component.hpp"
#include "game/ui/i_frame.hpp"
#include "game/ui/interface_ref.hpp"

namespace park {

// Base of every popup: showing and pausing switch its object on and off, dismissing destroys
// it; each step then tells the listener, when one is set.
class MonoFrame : public engine::Component, public IFrame {
 public:
  float TimeShowPopup = 0.5f;

  IFrameListener* Listener() const override;
  void SetListener(IFrameListener* listener) override;
  void Show(const std::any& data) override;
  void Dismiss() override;
  void Pause() override;
  // Only a hidden frame comes back.
  void Resume() override;
  virtual void OnCloseButtonClicked();

  void Describe(engine::Fields& f) override;

 private:
  InterfaceRef<IFrameListener> listener_;
};

}  // namespace park
