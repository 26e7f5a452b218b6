#pragma once
#include <any>

#include "engine/scene/component.hpp"
#include "game/core/event_key.hpp"

namespace engine {
class Image;
}

namespace park {

// A fill image bound to an event key: each event's float payload (0 to 1) becomes its fill.
class ShowProcess : public engine::Component {
  JP_COMPONENT(ShowProcess)
 public:
  // The key it listens on.
  EventKey eventDispatcher = EventKey::OnApplicationPause;
  // Taken from its own object at start.
  engine::Ref<engine::Image> process;

  void Describe(engine::Fields& f) override;
  void OnStart() override;
  void OnDestroyed() override;

  void OnProcess(const std::any& payload);

 private:
  bool listening_ = false;
  EventKey listenedKey_ = EventKey::OnApplicationPause;
  bool warned_ = false;
};

}  // namespace park
