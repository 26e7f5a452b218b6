#pragma once
#include <cstddef>
#include <functional>
#include <memory>

namespace engine {

// Shared by an object and every Ref to it: the object clears `alive` when it is destroyed,
// so refs read null from that moment while their identity stays comparable.
struct Life {
  bool alive = true;
};

// Base of scene objects, components and assets: anything a Ref can point at.
class Object {
 public:
  Object() : life_(std::make_shared<Life>()) {}
  Object(const Object&) : life_(std::make_shared<Life>()) {}
  Object& operator=(const Object&) { return *this; }
  virtual ~Object() { life_->alive = false; }

  bool IsAlive() const { return life_->alive; }
  const std::shared_ptr<Life>& LifeHandle() const { return life_; }

 private:
  friend class Scene;
  void MarkDestroyed() { life_->alive = false; }

  std::shared_ptr<Life> life_;
};

// A reference that never dangles: it reads null once its target is destroyed.
// Two refs to the same target compare equal, before and after the destruction.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  template <class U>
  Ref(U* p) : ptr_(p) {
    if (p) life_ = static_cast<const Object*>(p)->LifeHandle();
  }
  template <class U>
  Ref(const Ref<U>& other) : life_(other.LifeHandle()), ptr_(other.Raw()) {}

  T* Get() const { return life_ && life_->alive ? ptr_ : nullptr; }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  // True when the ref was set to a target, whether or not that target still lives.
  bool IsAssigned() const { return life_ != nullptr; }

  template <class U>
  bool operator==(const Ref<U>& o) const { return life_ == o.LifeHandle(); }
  bool operator==(std::nullptr_t) const { return Get() == nullptr; }
  bool operator==(const T* p) const { return Get() == p && (p || !Get()); }

  void Reset() {
    life_.reset();
    ptr_ = nullptr;
  }

  const std::shared_ptr<Life>& LifeHandle() const { return life_; }
  // The target pointer regardless of liveness; only for identity and remapping.
  T* Raw() const { return ptr_; }

 private:
  std::shared_ptr<Life> life_;
  T* ptr_ = nullptr;
};

template <class T>
struct RefHash {
  std::size_t operator()(const Ref<T>& r) const { return std::hash<const void*>()(r.LifeHandle().get()); }
};

}  // namespace engine
