/*
 * Animates transforms, opacities and plain numbers over time, driven by one manager tick per
 * frame. A builder checks its arguments, makes a state object for the kind of animation and
 * launches it into the manager's waiting list; Tick starts it once its delay has passed, moves it
 * to the running list and writes eased values until it ends. The manager owns the states, while a
 * Tween is a weak handle whose calls do nothing once the state is gone. Ending a tween only sets a
 * flag, and Tick removes flagged states after its loops, so callbacks may freely start or kill
 * tweens.
 */
#include "engine/tween/tween.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/app/app.hpp"
#include "engine/core/log.hpp"
#include "engine/core/math.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/transform.hpp"

namespace engine {

namespace {
// Frame times are floats summed in doubles: a 0.3 s tween at 1/60 s frames must end on its
// 18th frame, not one frame late because of rounding.
constexpr double kTimeEpsilon = 1e-6;
}  // namespace

namespace detail {

// Base of every animation. Begin runs once, when the delay is over, so the start value is the one
// the target has then and not at creation; Apply follows on each step and Finish replaces it on
// the last. Callers check Alive() before these hooks, which therefore use their targets without
// testing them.
class TweenState {
 public:
  virtual ~TweenState() = default;
  // Reads the start value from the target.
  virtual void Begin() {}
  // Writes the value at `progress` (eased: 0 is the start value, 1 the end; may overshoot).
  virtual void Apply(float progress) = 0;
  // Writes the final value; `progress` is the ease's or curve's value at the end.
  virtual void Finish(float progress) { Apply(progress); }
  // hasTarget tells a tween made without an owner, which counts as alive, from one whose owner has
  // been destroyed: the Ref yields null in both cases.
  virtual bool Alive() const { return !hasTarget || target.Get() != nullptr; }

  // A curve takes precedence over the ease. Its value at t = 1 need not be 1, which is why Finish
  // receives the progress instead of assuming the end value.
  float Progress(float t) const { return curve ? curve->Evaluate(t) : EaseValue(ease, t); }
  // Captured callbacks are freed with the state, at the manager's next compaction, never here:
  // End may be reached from inside one of them.
  void End() { finished = true; }

  Ref<Object> target;
  bool hasTarget = false;
  // The scene object carrying the target, for KillTweensOf(object).
  const SceneObject* object = nullptr;
  double duration = 0;
  double delay = 0;
  // Time spent in the waiting list, in seconds; elapsed counts only from the end of the delay.
  double waited = 0;
  double elapsed = 0;
  Ease ease = kDefaultEase;
  std::shared_ptr<const EasingCurve> curve;
  std::function<void()> onComplete;
  bool started = false;
  bool finished = false;
};

namespace {

class TransformTween : public TweenState {
 public:
  explicit TransformTween(Transform* t) : tr(t) {
    target = Ref<Object>(t);
    hasTarget = true;
    object = t->sceneObject();
  }
  // Raw pointer used for the writes; the Ref in target is what shows that the transform has been
  // destroyed.
  Transform* tr;
};

class MoveTween : public TransformTween {
 public:
  MoveTween(Transform* t, bool worldSpace, int ax, const Vec3& end) : TransformTween(t), world(worldSpace), axis(ax), to(end) {}
  void Begin() override { from = Read(); }
  void Apply(float p) override {
    Vec3 v;
    if (axis < 0) {
      v = from + (to - from) * p;
    } else {
      v = Read();  // the other coordinates belong to whoever else moves them
      // Only this coordinate is interpolated: from 2 to 6 at p = 0.5 it becomes 4, and an
      // overshooting p of 1.1 gives 6.4.
      v[axis] = from[axis] + (to[axis] - from[axis]) * p;
    }
    if (world) tr->SetPosition(v);
    else tr->SetLocalPosition(v);
  }
  Vec3 Read() const { return world ? tr->position() : tr->localPosition(); }
  bool world;
  int axis;  // -1: the whole vector
  Vec3 from{0};
  Vec3 to;
};

class RotateTween : public TransformTween {
 public:
  RotateTween(Transform* t, bool worldSpace, const Quat& end) : TransformTween(t), world(worldSpace), to(glm::normalize(end)) {}
  void Begin() override {
    from = world ? tr->rotation() : tr->localRotation();
    // q and -q are the same orientation; the one nearer the start gives the shortest way.
    if (glm::dot(from, to) < 0) to = -to;
  }
  void Apply(float p) override {
    Quat q = glm::slerp(from, to, p);
    if (world) tr->SetRotation(q);
    else tr->SetLocalRotation(q);
  }
  // At progress 1 the stored end rotation is written directly, so no slerp rounding remains in the
  // final pose. A curve that ends elsewhere goes through Apply and stays where it ends.
  void Finish(float p) override {
    if (p == 1.0f) {
      if (world) tr->SetRotation(to);
      else tr->SetLocalRotation(to);
    } else {
      Apply(p);
    }
  }
  bool world;
  Quat from{1, 0, 0, 0};
  Quat to;
};

// Scales an angle instead of blending two orientations, so turns beyond 180 degrees survive: 720
// degrees at p = 0.25 is half a turn, and the whole tween makes two. Multiplying on the right
// makes the axis one of the transform's own starting frame.
class RotateByTween : public TransformTween {
 public:
  RotateByTween(Transform* t, const Vec3& localAxis, float deg) : TransformTween(t), axis(localAxis), degrees(deg) {}
  void Begin() override { from = tr->localRotation(); }
  void Apply(float p) override { tr->SetLocalRotation(from * QuatAngleAxis(degrees * p, axis)); }
  Vec3 axis;
  float degrees;
  Quat from{1, 0, 0, 0};
};

class ScaleTween : public TransformTween {
 public:
  ScaleTween(Transform* t, const Vec3& end) : TransformTween(t), to(end) {}
  void Begin() override { from = tr->localScale(); }
  void Apply(float p) override { tr->SetLocalScale(from + (to - from) * p); }
  Vec3 from{1};
  Vec3 to;
};

// Adds a half sine wave to the starting scale: nothing at p = 0, the full amount at p = 0.5,
// nothing again at p = 1. Progress is eased first, so with the default OutQuad the peak comes at
// about 29 % of the duration.
class PunchScaleTween : public TransformTween {
 public:
  PunchScaleTween(Transform* t, const Vec3& by) : TransformTween(t), amount(by) {}
  void Begin() override { from = tr->localScale(); }
  void Apply(float p) override { tr->SetLocalScale(from + amount * std::sin(kPi * p)); }
  // Ignores the progress and restores the starting scale, so neither rounding nor a curve that
  // ends away from 1 leaves the object resized.
  void Finish(float) override { tr->SetLocalScale(from); }
  Vec3 amount;
  Vec3 from{1};
};

class FadeTween : public TweenState {
 public:
  FadeTween(Fadeable* f, float end) : fadeable(f), to(end) {}
  bool Alive() const override {
    // Two lifetimes count here: the owner's and, if the fadeable is an engine object itself, its
    // own. For any other fadeable only the owner is watched, so the fadeable must live at least as
    // long as its owner.
    return TweenState::Alive() && (!self.IsAssigned() || self.Get() != nullptr);
  }
  void Begin() override { from = fadeable->GetOpacity(); }
  // Clamped because Back eases and curves can push the result outside 0..1.
  void Apply(float p) override { fadeable->SetOpacity(std::clamp(from + (to - from) * p, 0.0f, 1.0f)); }
  Fadeable* fadeable;
  Ref<Object> self;  // the fadeable itself, when it is an engine object
  float from = 1;
  float to;
};

// Needs no Begin, since the caller supplies the start value.
class ValueTween : public TweenState {
 public:
  ValueTween(float start, float end, std::function<void(float)> fn) : from(start), to(end), setter(std::move(fn)) {}
  void Apply(float p) override {
    if (setter) setter(from + (to - from) * p);
  }
  float from;
  float to;
  std::function<void(float)> setter;
};

// The scene object that KillTweensOf can match besides the target itself: the object, or the one
// holding the component. Anything else, null included, gives null.
const SceneObject* CarrierOf(Object* o) {
  if (auto* obj = dynamic_cast<SceneObject*>(o)) return obj;
  if (auto* c = dynamic_cast<Component*>(o)) return c->sceneObject();
  return nullptr;
}

bool UsableTransform(Transform* t, const char* what) {
  if (!t || !t->IsAlive()) {
    Log::Warning(std::string("Tween.") + what + ": no transform (null or destroyed); nothing animates");
    return false;
  }
  return true;
}

bool UsableAxis(int axis, const char* what) {
  if (axis < 0 || axis > 2) {
    Log::Warning(std::string("Tween.") + what + ": axis " + std::to_string(axis) + " is not 0, 1 or 2; nothing animates");
    return false;
  }
  return true;
}

}  // namespace
}  // namespace detail

// ---- Tween builders ----------------------------------------------------------------------------

Tween Tween::MoveLocal(Transform* transform, const Vec3& to, double duration) {
  // A refused tween is an empty handle, so chained calls such as SetEase or OnComplete do nothing,
  // and its completion action never runs.
  if (!detail::UsableTransform(transform, "MoveLocal")) return {};
  return Launch(std::make_shared<detail::MoveTween>(transform, false, -1, to), duration);
}

Tween Tween::MoveLocalAxis(Transform* transform, int axis, float to, double duration) {
  if (!detail::UsableTransform(transform, "MoveLocalAxis") || !detail::UsableAxis(axis, "MoveLocalAxis")) return {};
  // The other two coordinates stay unused: an axis move reads only its own component of the end
  // vector.
  Vec3 end(0);
  end[axis] = to;
  return Launch(std::make_shared<detail::MoveTween>(transform, false, axis, end), duration);
}

Tween Tween::Move(Transform* transform, const Vec3& to, double duration) {
  if (!detail::UsableTransform(transform, "Move")) return {};
  return Launch(std::make_shared<detail::MoveTween>(transform, true, -1, to), duration);
}

Tween Tween::MoveAxis(Transform* transform, int axis, float to, double duration) {
  if (!detail::UsableTransform(transform, "MoveAxis") || !detail::UsableAxis(axis, "MoveAxis")) return {};
  Vec3 end(0);
  end[axis] = to;
  return Launch(std::make_shared<detail::MoveTween>(transform, true, axis, end), duration);
}

Tween Tween::Rotate(Transform* transform, const Quat& to, double duration, bool world) {
  if (!detail::UsableTransform(transform, "Rotate")) return {};
  // A squared length below 1e-12 means a length under 1e-6, too short to normalise meaningfully.
  if (glm::dot(to, to) < 1e-12f) {
    Log::Warning("Tween.Rotate: the target rotation is a zero quaternion; nothing animates");
    return {};
  }
  return Launch(std::make_shared<detail::RotateTween>(transform, world, to), duration);
}

Tween Tween::RotateBy(Transform* transform, const Vec3& localAxis, float degrees, double duration) {
  if (!detail::UsableTransform(transform, "RotateBy")) return {};
  if (SqrMagnitude(localAxis) < 1e-12f) {
    Log::Warning("Tween.RotateBy: the axis is a zero vector; nothing animates");
    return {};
  }
  return Launch(std::make_shared<detail::RotateByTween>(transform, glm::normalize(localAxis), degrees), duration);
}

Tween Tween::Scale(Transform* transform, const Vec3& to, double duration) {
  if (!detail::UsableTransform(transform, "Scale")) return {};
  return Launch(std::make_shared<detail::ScaleTween>(transform, to), duration);
}

Tween Tween::PunchScale(Transform* transform, const Vec3& amount, double duration) {
  if (!detail::UsableTransform(transform, "PunchScale")) return {};
  return Launch(std::make_shared<detail::PunchScaleTween>(transform, amount), duration);
}

Tween Tween::Fade(Fadeable* target, float to, double duration) {
  // A cast across the hierarchy: Fadeable is not derived from Object, so this succeeds only when
  // the concrete class is both.
  auto* obj = dynamic_cast<Object*>(target);
  if (!target || !obj) {
    Log::Warning(target ? "Tween.Fade: the fadeable is not an engine object; give it an owner" : "Tween.Fade: no target");
    return {};
  }
  return Fade(Ref<Object>(obj), target, to, duration);
}

Tween Tween::Fade(Ref<Object> owner, Fadeable* target, float to, double duration) {
  if (!target || !owner) {
    Log::Warning("Tween.Fade: no target, or its owner is null or destroyed; nothing fades");
    return {};
  }
  auto state = std::make_shared<detail::FadeTween>(target, to);
  if (auto* self = dynamic_cast<Object*>(target)) {
    if (!self->IsAlive()) {
      Log::Warning("Tween.Fade: the target was destroyed; nothing fades");
      return {};
    }
    state->self = Ref<Object>(self);
  }
  // Read before the next line moves the owner away.
  state->object = detail::CarrierOf(owner.Get());
  state->target = std::move(owner);
  state->hasTarget = true;
  return Launch(std::move(state), duration);
}

Tween Tween::Value(Ref<Object> owner, float from, float to, double duration, std::function<void(float)> setter) {
  if (!setter) {
    Log::Warning("Tween.Value: no setter; nothing animates");
    return {};
  }
  // An unassigned owner is allowed and means that the tween runs until it ends or is killed; only
  // an owner that was given and has since died is refused.
  if (owner.IsAssigned() && !owner) {
    Log::Warning("Tween.Value: the owner was destroyed; nothing animates");
    return {};
  }
  auto state = std::make_shared<detail::ValueTween>(from, to, std::move(setter));
  state->hasTarget = owner.IsAssigned();
  state->object = detail::CarrierOf(owner.Get());
  state->target = std::move(owner);
  return Launch(std::move(state), duration);
}

int Tween::KillTweensOf(const Object* target, bool complete) {
  return App::Current().tweens().KillTweensOf(target, complete);
}

Tween Tween::Launch(std::shared_ptr<detail::TweenState> state, double duration) {
  // Negative, infinite and NaN durations become 0, and such a tween jumps to its end on the first
  // tick after its delay.
  state->duration = std::isfinite(duration) && duration > 0 ? duration : 0;
  return App::Current().tweens().Add(std::move(state));
}

// ---- Tween settings ----------------------------------------------------------------------------

Tween& Tween::SetEase(Ease ease) {
  if (auto s = state_.lock()) s->ease = ease;
  return *this;
}

Tween& Tween::SetCurve(std::shared_ptr<const EasingCurve> curve) {
  // A null or empty curve removes the current one, so the tween falls back to its ease.
  if (auto s = state_.lock()) s->curve = curve && !curve->Empty() ? std::move(curve) : nullptr;
  return *this;
}

Tween& Tween::SetCurve(const EasingCurve& curve) {
  // Avoids copying the curve for a tween that is gone. Otherwise the tween gets its own copy, so
  // the argument may be a temporary.
  if (state_.expired()) return *this;
  return SetCurve(curve.Empty() ? nullptr : std::make_shared<const EasingCurve>(curve));
}

Tween& Tween::SetCurve(const std::shared_ptr<EasingCurveAsset>& asset) {
  if (!asset) return SetCurve(std::shared_ptr<const EasingCurve>());
  // Shares the asset's lifetime: the curve lives as long as some tween uses it.
  return SetCurve(std::shared_ptr<const EasingCurve>(asset, &asset->curve));
}

Tween& Tween::SetDelay(double seconds) {
  if (auto s = state_.lock()) {
    if (s->started) Log::Warning("Tween.SetDelay: the tween has already started; the delay is ignored");
    else s->delay = std::isfinite(seconds) && seconds > 0 ? seconds : 0;
  }
  return *this;
}

Tween& Tween::OnComplete(std::function<void()> action) {
  if (!action) {
    Log::Warning("Tween.OnComplete: empty action ignored");
    return *this;
  }
  // Replaces an earlier action. Once the tween is finished an action would never be called, so it
  // is not stored.
  if (auto s = state_.lock(); s && !s->finished) s->onComplete = std::move(action);
  return *this;
}

// Without `complete` the target stays at its present value and the action does not run. With it,
// the final value is written and the action runs before this returns, provided the target is still
// alive.
void Tween::Kill(bool complete) {
  auto s = state_.lock();
  if (!s || s->finished) return;
  if (!complete || !s->Alive()) {
    s->End();
    return;
  }
  // A tween still waiting has not read its start value, and some final writes depend on it: a
  // punch on an object of scale 2 would otherwise leave it at the default 1.
  if (!s->started) {
    s->started = true;
    s->Begin();
  }
  TweenManager::Complete(*s);
}

bool Tween::IsActive() const {
  auto s = state_.lock();
  return s && !s->finished && s->Alive();
}

// Also false once the state has been freed, even if the tween ran to its end.
bool Tween::HasStarted() const {
  auto s = state_.lock();
  return s && s->started;
}

// ---- TweenManager ------------------------------------------------------------------------------

TweenManager::TweenManager() = default;
TweenManager::~TweenManager() = default;

// New tweens wait even without a delay, so settings chained onto the builder call are in place
// before Begin runs.
Tween TweenManager::Add(std::shared_ptr<detail::TweenState> state) {
  std::weak_ptr<detail::TweenState> handle = state;
  waiting_.push_back(std::move(state));
  return Tween(std::move(handle));
}

void TweenManager::Complete(detail::TweenState& s) {
  // Ended before the last write and the action, so both see the tween as inactive and a kill
  // from inside the action cannot run it twice.
  s.finished = true;
  // Taken out of the state so that it can run only once.
  std::function<void()> action = std::move(s.onComplete);
  s.onComplete = nullptr;
  s.Finish(s.Progress(1.0f));
  // A final write may destroy the target (a value tween's setter); the tween died with it.
  if (action && s.Alive()) action();
}

// Expects a started, live tween. With a duration of 2 s and 0.5 s elapsed, t is 0.25 and OutQuad
// gives a progress of 0.4375.
void TweenManager::Step(detail::TweenState& s, double dt) {
  s.elapsed += dt;
  if (s.duration <= 0 || s.elapsed >= s.duration - kTimeEpsilon) {
    Complete(s);
    return;
  }
  s.Apply(s.Progress(static_cast<float>(s.elapsed / s.duration)));
}

void TweenManager::Tick(double dt) {
  if (ticking_) {
    Log::Warning("TweenManager.Tick called from inside a tween callback; ignored");
    return;
  }
  // An unusable frame time counts as no time passing; waiting tweens without a delay still start.
  if (!std::isfinite(dt) || dt < 0) dt = 0;
  ticking_ = true;
  // Tweens made by callbacks below wait for the next tick.
  const std::size_t waitingBefore = waiting_.size();
  // Tweens started by the second loop are appended to running_ and stepped there, so this bound is
  // taken before they arrive.
  const std::size_t runningBefore = running_.size();
  // Callbacks may add tweens (waiting_ grows) but never remove any: ended ones are only marked,
  // so indexes stay valid and the states stay owned until the compaction below.
  for (std::size_t i = 0; i < runningBefore; ++i) {
    // Refers to the state, not to the list slot, so it stays valid when a callback makes the list
    // reallocate.
    detail::TweenState& s = *running_[i];
    if (s.finished) continue;
    if (!s.Alive()) {
      s.End();
      continue;
    }
    Step(s, dt);
  }
  for (std::size_t i = 0; i < waitingBefore; ++i) {
    detail::TweenState& s = *waiting_[i];
    if (s.finished || s.started) continue;
    if (!s.Alive()) {
      s.End();
      continue;
    }
    s.waited += dt;
    if (s.waited < s.delay - kTimeEpsilon) continue;
    s.started = true;
    s.Begin();
    // Until the compaction the state sits in both lists; `started` marks the waiting copy for
    // removal.
    running_.push_back(waiting_[i]);
    // Time beyond the delay counts towards the animation. With a delay of 0.1 s and frames of 0.04
    // s, the third frame brings waited to 0.12 and the first step is 0.02 s. The max absorbs a
    // start that kTimeEpsilon let through slightly early.
    Step(s, std::max(0.0, s.waited - s.delay));
  }
  running_.erase(std::remove_if(running_.begin(), running_.end(), [](const auto& s) { return s->finished; }), running_.end());
  waiting_.erase(std::remove_if(waiting_.begin(), waiting_.end(), [](const auto& s) { return s->finished || s->started; }),
                 waiting_.end());
  ticking_ = false;
}

int TweenManager::KillTweensOf(const Object* target, bool complete) {
  if (!target) return 0;
  // Only the tweens that exist now: a completion action may start new ones on the same target.
  std::vector<std::shared_ptr<detail::TweenState>> hit;
  // Holding shared pointers keeps the states alive and the loop below independent of the lists,
  // which completion actions can grow.
  auto collect = [&](const std::vector<std::shared_ptr<detail::TweenState>>& list) {
    for (const auto& s : list) {
      if (s->finished || !s->Alive()) continue;
      if (s->target.Raw() == target || s->object == target) hit.push_back(s);
    }
  };
  collect(running_);
  collect(waiting_);
  int n = 0;
  for (auto& s : hit) {
    // This also skips the second hit of a tween started in the current tick, which both lists
    // hold, so it is killed and counted once.
    if (s->finished) continue;  // a completion before it may have ended it
    Tween(s).Kill(complete);
    ++n;
  }
  return n;
}

// Ends every tween where it stands, without final writes or completion actions.
void TweenManager::KillAll() {
  for (auto& s : running_) s->End();
  for (auto& s : waiting_) s->End();
  // Inside a tick the lists must keep their size, because Tick is indexing them and using a state
  // they own; its compaction removes the marked states.
  if (!ticking_) {
    running_.clear();
    waiting_.clear();
  }
}

std::size_t TweenManager::Count() const {
  std::size_t n = 0;
  for (auto& s : running_) n += !s->finished && s->Alive();
  // Leaving out started ones avoids counting a tween twice while a tick has it in both lists.
  for (auto& s : waiting_) n += !s->finished && !s->started && s->Alive();
  return n;
}

bool TweenManager::IsTweening(const Object* target) const {
  if (!target) return false;
  auto match = [&](const std::vector<std::shared_ptr<detail::TweenState>>& list) {
    for (const auto& s : list)
      if (!s->finished && s->Alive() && (s->target.Raw() == target || s->object == target)) return true;
    return false;
  };
  // No such exclusion is needed here, as a tween found in both lists gives the same answer.
  return match(running_) || match(waiting_);
}

}  // namespace engine
