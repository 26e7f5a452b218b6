/*
 * Carries out the life of a popup on its scene object. Each step first checks that the frame is
 * alive, then changes the object, then tells the listener, which therefore sees the new state.
 * Derived popups override a step and call the one here to keep that order.
 */
#include "game/ui/mono_frame.hpp"

#include "engine/scene/scene.hpp"
#include "game/ui/i_frame_listener.hpp"

namespace park {

IFrameListener* MonoFrame::Listener() const { return listener_.Get(); }

void MonoFrame::SetListener(IFrameListener* listener) { listener_ = listener; }

void MonoFrame::Show(const std::any& /*data*/) {
  if (!IsAlive()) return;
  sceneObject()->SetActive(true);
  if (IFrameListener* l = Listener()) l->OnShown(this);
}

void MonoFrame::Dismiss() {
  // A frame is dismissed once: a second call finds it destroyed.
  if (!IsAlive()) return;
  if (engine::Scene* s = scene()) s->Destroy(sceneObject());
  // Both this frame and its listener reference are still used after Destroy, so the component's
  // memory must outlast that call.
  if (IFrameListener* l = Listener()) l->OnDismissed(this);
}

void MonoFrame::Pause() {
  if (!IsAlive()) return;
  sceneObject()->SetActive(false);
  if (IFrameListener* l = Listener()) l->OnPaused(this);
}

void MonoFrame::Resume() {
  // A frame already showing is left alone, so its listener is not told twice.
  if (!IsAlive() || sceneObject()->activeSelf()) return;
  sceneObject()->SetActive(true);
  if (IFrameListener* l = Listener()) l->OnResumed(this);
}

// Dismiss is virtual, so a derived popup's own cleanup runs too.
void MonoFrame::OnCloseButtonClicked() { Dismiss(); }

void MonoFrame::Describe(engine::Fields& f) {
  f("TimeShowPopup", TimeShowPopup);
  f.Action("OnCloseButtonClicked", &MonoFrame::OnCloseButtonClicked);
  f.Action("Dismiss", &MonoFrame::Dismiss);
  f.Action("Pause", &MonoFrame::Pause);
  f.Action("Resume", &MonoFrame::Resume);
}

}  // namespace park
