#pragma once
#include <cstddef>
#include <utility>
#include <vector>

#include "engine/core/random.hpp"

namespace engine {
class NavAgent;
}

namespace park {

// Length still to walk along the agent's current path (the sum of the legs between its corners);
// -1 while the path is being computed, when it is invalid or has no corners.
float GetPathRemainingDistance(const engine::NavAgent& agent);

// Unbiased forward Fisher-Yates shuffle in place, drawing from the shared random source. Lists of
// fewer than two elements are left as they are.
template <class T>
void Shuffle(std::vector<T>& list) {
  const int n = static_cast<int>(list.size());
  for (int i = 0; i + 1 < n; ++i) {
    const int r = engine::Random::Range(i, n);
    using std::swap;
    swap(list[static_cast<std::size_t>(i)], list[static_cast<std::size_t>(r)]);
  }
}

}  // namespace park
