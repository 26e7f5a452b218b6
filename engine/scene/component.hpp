#pragma once
#include <cstdint>
#include <string>
#include <type_traits>
#include <typeinfo>

#include "engine/core/math.hpp"
#include "engine/core/object.hpp"
#include "engine/reflect/fields.hpp"
#include "engine/routine/routine.hpp"

namespace engine {

class SceneObject;
class Transform;
class Collider;
class Scene;

struct PointerEvent {
  Vec2 position{0, 0};  // screen pixels, origin bottom-left
  int pointerId = 0;
};

// The per-frame callbacks a component type fills in; the scene calls only those, since a park
// holds thousands of components and most of them fill in none.
enum ComponentCallbacks : unsigned {
  kCallsPhysicsStep = 1u << 0,
  kCallsFrame = 1u << 1,
  kCallsLateFrame = 1u << 2,
  // Not per frame, but a zone delivers its stays every step to every component of both sides.
  kCallsZoneStay = 1u << 3,
  kCallsAll = kCallsPhysicsStep | kCallsFrame | kCallsLateFrame | kCallsZoneStay,
};

// Base of everything attached to a scene object. Every callback is empty by default.
class Component : public Object {
 public:
  Component() = default;
  ~Component() override = default;

  virtual const char* TypeName() const = 0;
  virtual std::unique_ptr<Component> NewInstance() const = 0;
  virtual void Describe(Fields&) {}

  virtual void OnWake() {}
  virtual void OnEnabled() {}
  virtual void OnStart() {}
  virtual void OnFrame() {}
  virtual void OnLateFrame() {}
  virtual void OnPhysicsStep() {}
  virtual void OnZoneEnter(Collider& /*other*/) {}
  virtual void OnZoneStay(Collider& /*other*/) {}
  virtual void OnZoneExit(Collider& /*other*/) {}
  virtual void OnContact(Collider& /*other*/) {}
  virtual void OnPointerDown(const PointerEvent&) {}
  virtual void OnPointerUp(const PointerEvent&) {}
  virtual void OnPointerClick(const PointerEvent&) {}
  virtual void OnDisabled() {}
  virtual void OnDestroyed() {}
  virtual void OnFocus(bool /*focused*/) {}
  virtual void OnQuit() {}
  // Someone wrote this object's position from outside (navigation agents warp on it).
  virtual void OnPositionWritten() {}
  // True for types that handle pointer events as UI (buttons, sliders...): a press that begins
  // on one goes to the UI, not to the world's touch input.
  virtual bool IsInteractiveUi() const { return false; }
  // Which per-frame callbacks this object's type overrides (JP_COMPONENT fills it in).
  virtual unsigned Callbacks() const { return kCallsAll; }

  SceneObject* sceneObject() const { return object_; }
  Transform* transform() const { return transform_; }
  Scene* scene() const;

  bool enabled() const { return enabled_; }
  void SetEnabled(bool value);
  bool isActiveAndEnabled() const { return IsAlive() && objectActive_ && *objectActive_ && enabled_; }
  bool HasStarted() const { return started_; }
  // False when this type leaves OnZoneStay empty.
  bool TakesZoneStays() const { return (callbacks_ & kCallsZoneStay) != 0; }
  bool HasWoken() const { return woke_; }
  std::int64_t ExecutionOrder() const { return order_; }
  std::uint64_t SceneOrder() const { return seq_; }

  template <class T>
  T* GetComponent() const;
  // GetComponent<T>() through `kept`, for one asked every frame: a kept one that still lives is
  // still the first, as components only ever join at the end of an object's list.
  template <class T>
  T* KeptComponent(Ref<T>& kept) const;

  // Routines run until they end, are stopped, or this component's object is deactivated or
  // destroyed. The routine runs at once up to its first wait.
  RoutineId StartRoutine(Routine routine);
  void StopRoutine(RoutineId id);
  void StopAllRoutines();

 private:
  friend class Scene;
  friend class SceneObject;
  // An object's transform is its own for its whole life, and its activity flag stays where it
  // is: both are kept here, as nearly every component asks for them all the time.
  void AttachTo(SceneObject& object);
  SceneObject* object_ = nullptr;
  Transform* transform_ = nullptr;
  const bool* objectActive_ = nullptr;
  bool enabled_ = true;
  bool woke_ = false;
  bool started_ = false;
  bool enabledState_ = false;  // OnEnabled ran and OnDisabled has not yet
  bool inStartQueue_ = false;
  unsigned callbacks_ = kCallsAll;
  int order_ = 0;
  int bucket_ = -1;             // the scene's list of components of this exact type
  std::size_t bucketSlot_ = 0;  // position in that list
  std::uint64_t seq_ = 0;
};

// A callback counts as overridden when `T` (or a base between it and Component) declares it:
// then `&T::OnFrame` names that class's member rather than Component's.
template <class T>
constexpr unsigned CallbacksOverriddenBy() {
  using Plain = void (Component::*)();
  unsigned mask = 0;
  if constexpr (!std::is_same_v<decltype(&T::OnPhysicsStep), Plain>) mask |= kCallsPhysicsStep;
  if constexpr (!std::is_same_v<decltype(&T::OnFrame), Plain>) mask |= kCallsFrame;
  if constexpr (!std::is_same_v<decltype(&T::OnLateFrame), Plain>) mask |= kCallsLateFrame;
  if constexpr (!std::is_same_v<decltype(&T::OnZoneStay), void (Component::*)(Collider&)>) mask |= kCallsZoneStay;
  return mask;
}

// A class derived from `T` without a JP_COMPONENT of its own may override anything: it gets
// every callback.
#define JP_COMPONENT(T)                                                                           \
 public:                                                                                          \
  static constexpr const char* StaticTypeName = #T;                                               \
  const char* TypeName() const override { return #T; }                                            \
  std::unique_ptr<::engine::Component> NewInstance() const override { return std::make_unique<T>(); } \
  unsigned Callbacks() const override {                                                           \
    return typeid(*this) == typeid(T) ? ::engine::CallbacksOverriddenBy<T>() : ::engine::kCallsAll; \
  }

}  // namespace engine
