/*
 * Ties an image's fill to an event key: OnStart subscribes, OnDestroyed unsubscribes, and
 * OnProcess handles each event in between.
 */
#include "game/ui/show_process.hpp"

#include "engine/core/log.hpp"
#include "engine/reflect/registry.hpp"
#include "engine/ui/image.hpp"
#include "game/core/event_dispatcher.hpp"

namespace park {

JP_REGISTER_COMPONENT(ShowProcess);

void ShowProcess::Describe(engine::Fields& f) {
  f("eventDispatcher", eventDispatcher);
  f("process", process);
}

void ShowProcess::OnStart() {
  // A copy of the key is kept so that removal uses the key that was subscribed, even if the public
  // field changes later.
  listenedKey_ = eventDispatcher;
  EventDispatcher::Instance().AddListener(listenedKey_, this, &ShowProcess::OnProcess);
  listening_ = true;
  process = GetComponent<engine::Image>();
}

void ShowProcess::OnDestroyed() {
  // Without a completed OnStart there is no listener to remove.
  if (!listening_) return;
  EventDispatcher::Instance().RemoveListener(listenedKey_, this, &ShowProcess::OnProcess);
  listening_ = false;
}

void ShowProcess::OnProcess(const std::any& payload) {
  engine::Image* image = process.Get();
  if (!image) return;
  // any_cast needs the exact type, so a double or an int payload also gives null and is ignored.
  const float* amount = std::any_cast<float>(&payload);
  if (!amount) {
    if (!warned_) {
      warned_ = true;
      engine::Log::Warning("[ShowProcess] " + sceneObject()->Path() + " ignores an event whose payload is not a float");
    }
    return;
  }
  image->SetFillAmount(*amount);
}

}  // namespace park
