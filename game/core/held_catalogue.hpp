#pragma once
#include <cstdint>
#include <memory>

#include "engine/content/resources.hpp"

namespace park {

// A catalogue held for the whole game: either loaded from the content folder on first use, or
// set in code by a tool or test. A loaded one belongs to the resource cache, which an app clears
// when it shuts down (destroying the templates the catalogue names), so once the cache is cleared
// the loaded catalogue is let go and the next app loads its own from its own content folder. One
// set in code stays until it is replaced.
template <class T>
class HeldCatalogue {
 public:
  // The held catalogue, or null when there is none or the cache forgot the loaded one.
  const std::shared_ptr<T>& Get() {
    if (held_ && loaded_ && generation_ != engine::Resources::CacheGeneration()) held_.reset();
    return held_;
  }
  void HoldLoaded(std::shared_ptr<T> catalogue) {
    held_ = std::move(catalogue);
    loaded_ = true;
    generation_ = engine::Resources::CacheGeneration();
  }
  void HoldSet(std::shared_ptr<T> catalogue) {
    held_ = std::move(catalogue);
    loaded_ = false;
  }

 private:
  std::shared_ptr<T> held_;
  bool loaded_ = false;
  std::uint64_t generation_ = 0;
};

}  // namespace park
