#pragma once
// Tweens: a position (whole or one axis, local or world), a rotation, a scale, an opacity or any
// float animated over a duration.
//
//   engine::Tween::MoveLocalAxis(item->transform(), 1, target.y, 0.3f).SetCurve(acYUp);
//   engine::Tween::Fade(label, 0.0f, time).SetDelay(delay).OnComplete([this] { ... });
//
// A tween reads its start value when it starts, after its delay. Tweens on one target do not
// stop each other: every frame they are applied in the order they started, so the one started
// last decides where the target ends. A tween dies with its target (and a value tween with its
// owner); its completion action then never runs.
#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/core/object.hpp"
#include "engine/tween/ease.hpp"
#include "engine/tween/easing_curve.hpp"
#include "engine/tween/fadeable.hpp"

namespace engine {

class Transform;
class TweenManager;

namespace detail {
class TweenState;
}

// Handle of one tween. Builders start the tween; the setters adjust it and return the handle so
// they chain. A handle never keeps its tween alive: once the tween has ended, been killed or lost
// its target, the handle is inactive and its calls do nothing.
class Tween {
 public:
  Tween() = default;

  // ---- builders (each starts a tween in the current app) ---------------------------------------
  // Local position.
  static Tween MoveLocal(Transform* transform, const Vec3& to, double duration);
  // One local coordinate (axis 0 = x, 1 = y, 2 = z); the other coordinates are left to others.
  static Tween MoveLocalAxis(Transform* transform, int axis, float to, double duration);
  // World position; the object keeps its parent.
  static Tween Move(Transform* transform, const Vec3& to, double duration);
  static Tween MoveAxis(Transform* transform, int axis, float to, double duration);
  // Turns to `to` along the shortest path, in the parent's frame or (`world`) in the world's.
  static Tween Rotate(Transform* transform, const Quat& to, double duration, bool world = false);
  // Adds `degrees` about `localAxis` (any angle, a whole turn included) to the local rotation.
  static Tween RotateBy(Transform* transform, const Vec3& localAxis, float degrees, double duration);
  // Local scale.
  static Tween Scale(Transform* transform, const Vec3& to, double duration);
  // The local scale swells by `amount` and comes back to where it was: a pop.
  static Tween PunchScale(Transform* transform, const Vec3& amount, double duration);
  // Opacity, kept within 0..1. The target must be an engine object (a label, image or sprite
  // renderer component); the tween dies with it.
  static Tween Fade(Fadeable* target, float to, double duration);
  // A fadeable that is not an engine object itself, kept alive by `owner`.
  static Tween Fade(Ref<Object> owner, Fadeable* target, float to, double duration);
  // Calls `setter` each frame with the value between `from` and `to`. It dies with `owner`; a null
  // owner makes a free tween, which then must only touch what outlives it.
  static Tween Value(Ref<Object> owner, float from, float to, double duration, std::function<void(float)> setter);

  // Stops every tween of `target` in the current app (see TweenManager::KillTweensOf).
  static int KillTweensOf(const Object* target, bool complete = false);

  // ---- settings ---------------------------------------------------------------------------------
  Tween& SetEase(Ease ease);
  // A curve replaces the ease; a null or empty curve leaves the ease in use.
  Tween& SetCurve(std::shared_ptr<const EasingCurve> curve);
  Tween& SetCurve(const EasingCurve& curve);
  Tween& SetCurve(const std::shared_ptr<EasingCurveAsset>& asset);
  // Seconds of game time before the tween starts; only before it has started.
  Tween& SetDelay(double seconds);
  // Runs once, after the final value is written. Replaces an earlier action.
  Tween& OnComplete(std::function<void()> action);

  // Stops the tween. With `complete`, the final value is written and the completion action runs
  // first (a tween still in its delay reads its start value for that).
  void Kill(bool complete = false);
  // Not ended, not killed, and its target alive.
  bool IsActive() const;
  // Past its delay (its start value has been read).
  bool HasStarted() const;

 private:
  friend class TweenManager;
  explicit Tween(std::weak_ptr<detail::TweenState> state) : state_(std::move(state)) {}
  static Tween Launch(std::shared_ptr<detail::TweenState> state, double duration);
  std::weak_ptr<detail::TweenState> state_;
};

// Advances every tween once per frame (frame step 7, with the scaled frame time). Reached through
// engine::App::Current().tweens().
class TweenManager {
 public:
  TweenManager();
  ~TweenManager();
  TweenManager(const TweenManager&) = delete;
  TweenManager& operator=(const TweenManager&) = delete;

  // Running tweens advance in the order they started; then tweens whose delay ends start, in the
  // order they were made, and take their first step after them. Tweens made during this call
  // (by completion actions) take their first step in the next one.
  void Tick(double dt);

  // Stops every tween whose target (or owner) is `target`; for a scene object also those of its
  // components (its transform, its labels...). With `complete` each one first jumps to its end and
  // runs its completion action. Returns how many were stopped.
  int KillTweensOf(const Object* target, bool complete = false);
  void KillAll();
  // Tweens not ended, waiting for their delay or running.
  std::size_t Count() const;
  bool IsTweening(const Object* target) const;

 private:
  friend class Tween;
  Tween Add(std::shared_ptr<detail::TweenState> state);
  static void Step(detail::TweenState& s, double dt);
  static void Complete(detail::TweenState& s);

  std::vector<std::shared_ptr<detail::TweenState>> running_;  // in start order
  std::vector<std::shared_ptr<detail::TweenState>> waiting_;  // in creation order
  bool ticking_ = false;
};

}  // namespace engine
