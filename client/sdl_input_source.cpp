/*
 * Moves the events gathered since the last poll into the caller's list, keeping their order.
 */
#include "client/sdl_input_source.hpp"

namespace client {

void SdlInputSource::Poll(std::uint64_t, double, std::vector<engine::InputEvent>& out) {
  mapper_.Update(pending_);
  out.insert(out.end(), pending_.begin(), pending_.end());
  pending_.clear();
}

}  // namespace client
