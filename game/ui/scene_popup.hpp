#pragma once
#include <cstdint>

#include "engine/scene/component.hpp"

namespace engine {
class Button;
class Scene;
}  // namespace engine

namespace park {

// A popup that lives in the scene and is switched on and off by its manager (the calendar, the
// quest board, the manager boost), rather than opened as a frame on the popup stack. While it is
// open the back action (Escape, the gamepad's B) closes it when it is the newest popup open, by
// pressing its close button, so its manager closes it the way a tap would.
class ScenePopup : public engine::Component {
  JP_COMPONENT(ScenePopup)
 public:
  engine::Ref<engine::Button> closeButton;

  void Describe(engine::Fields& f) override;
  void OnEnabled() override;
  void OnDisabled() override;

  // When it last opened, on the clock popups share (StackUI::NextOpenStamp).
  std::uint64_t OpenedAt() const { return openedAt_; }
  // Presses the close button; without one (logged once) it hides itself.
  void Close();
  // The open scene popup of the scene that opened last; null when none is open.
  static ScenePopup* Newest(const engine::Scene& scene);

 private:
  std::uint64_t openedAt_ = 0;
  bool warnedNoButton_ = false;
};

}  // namespace park
