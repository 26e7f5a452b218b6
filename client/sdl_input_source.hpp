#pragma once
#include <vector>

#include "client/input_mapper.hpp"

namespace client {

// The engine's input source in the windowed client: the run loop hands it every SDL event,
// and the engine collects the mapped touches when it samples a frame.
class SdlInputSource : public engine::InputSource {
 public:
  void Handle(const SDL_Event& event) { mapper_.Map(event, pending_); }
  void ReleaseAll() { mapper_.ReleaseAll(pending_); }
  InputMapper& mapper() { return mapper_; }
  void Poll(std::uint64_t frame, double time, std::vector<engine::InputEvent>& out) override;

 private:
  InputMapper mapper_;
  std::vector<engine::InputEvent> pending_;
};

}  // namespace client
