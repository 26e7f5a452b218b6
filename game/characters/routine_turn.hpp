#pragma once
#include <cstdint>

#include "engine/app/time.hpp"

namespace park {

// Paces the never-ending loops of the autonomous movers: a turn whose waits all passed at once
// (nothing to wait for, a missing station) must not start the next turn in the same frame, so
// such a loop costs one frame per turn instead of freezing the frame.
//
//   for (RoutineTurn turn;;) {
//     if (turn.MustWait()) co_await engine::NextFrame();
//     turn.Mark();
//     ...
//   }
class RoutineTurn {
 public:
  // The previous turn began in this very frame.
  bool MustWait() const { return last_ == engine::Time::frameCount(); }
  void Mark() { last_ = engine::Time::frameCount(); }

 private:
  std::uint64_t last_ = ~std::uint64_t{0};
};

}  // namespace park
