#pragma once
#include <memory>

#include "engine/core/object.hpp"

namespace park {

// A pointer to an interface that reads null once the engine object behind it is destroyed.
// Implementations that are not engine objects are taken as living as long as they are held.
template <class I>
class InterfaceRef {
 public:
  InterfaceRef() = default;
  InterfaceRef(I* target) : ptr_(target) {  // NOLINT: converts like a pointer
    if (auto* obj = dynamic_cast<const engine::Object*>(target)) life_ = obj->LifeHandle();
  }

  I* Get() const { return life_ && !life_->alive ? nullptr : ptr_; }
  I* operator->() const { return Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  // The target, living or not: for identity only.
  I* Raw() const { return ptr_; }
  void Reset() {
    ptr_ = nullptr;
    life_.reset();
  }

 private:
  I* ptr_ = nullptr;
  std::shared_ptr<engine::Life> life_;
};

}  // namespace park
