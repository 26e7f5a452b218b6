#pragma once
// Timed routines: C++20 coroutines resumed once per frame by the routine scheduler.
//
//   engine::Routine Refill() {
//     for (;;) { co_await engine::Seconds(2); ... }
//   }
//   StartRoutine(Refill());
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/object.hpp"
#include "engine/core/std_compat.hpp"

namespace engine {

class Component;
struct RoutineTask;

enum class WaitKind { None, NextFrame, Seconds, Until, EndOfFrame, Child };

class Routine {
 public:
  struct promise_type {
    RoutineTask* task = nullptr;
    std::coroutine_handle<> continuation;  // the routine awaiting this one, if nested
    bool startingInline = false;           // run from its parent's co_await, not by the scheduler
    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
      bool await_ready() noexcept { return false; }
      void await_suspend(std::coroutine_handle<promise_type> h) noexcept;
      void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : handle_(h) {}
  Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      Destroy();
      handle_ = std::exchange(o.handle_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() { Destroy(); }

  bool Valid() const { return static_cast<bool>(handle_); }
  Handle Release() { return std::exchange(handle_, {}); }

  // Awaiting a routine runs it as a nested routine: it starts at once, and the caller goes on
  // when it ends. No awaiter hands a coroutine handle back to resume (symmetric transfer): that
  // needs tail calls, which WebAssembly builds for older browsers do not have.
  bool await_ready() const noexcept { return !handle_ || handle_.done(); }
  bool await_suspend(Handle parent) noexcept;
  void await_resume() noexcept {}

 private:
  void Destroy() {
    if (handle_) handle_.destroy();
    handle_ = {};
  }
  Handle handle_;
};

// Identifies a started routine for StopRoutine.
struct RoutineId {
  std::uint64_t value = 0;
  explicit operator bool() const { return value != 0; }
  friend bool operator==(RoutineId, RoutineId) = default;
};

struct RoutineTask {
  std::uint64_t id = 0;
  Ref<Component> owner;
  bool hasOwner = false;
  Routine::Handle root;
  std::coroutine_handle<> leaf;  // the innermost suspended coroutine
  WaitKind wait = WaitKind::None;
  double resumeAt = 0;
  std::function<bool()> until;
  bool done = false;
  bool stopped = false;
  bool running = false;
  std::uint64_t passesFrame = 0;  // frame in which `passes` was counted
  int passes = 0;                 // waits passed without suspending in that frame
};

// Limit of waits passed in one frame without suspending before a routine is forced to wait.
inline constexpr int kRoutineSpinLimit = 1000;

namespace detail {
// True when the wait may pass at once; counts passes against the spin limit.
bool PassWithoutSuspend(RoutineTask* task);
void Suspend(RoutineTask* task, std::coroutine_handle<> h, WaitKind kind);
RoutineTask* CurrentTask();
double RoutineTime();
}  // namespace detail

struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) noexcept { detail::Suspend(h.promise().task, h, WaitKind::NextFrame); }
  void await_resume() const noexcept {}
};

struct EndOfFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) noexcept { detail::Suspend(h.promise().task, h, WaitKind::EndOfFrame); }
  void await_resume() const noexcept {}
};

// Game time. Resumes on the first frame at which the time has passed.
struct Seconds {
  explicit Seconds(double s) : seconds(s) {}
  double seconds;
  double target = 0;
  bool await_ready() noexcept;
  void await_suspend(Routine::Handle h) noexcept;
  void await_resume() const noexcept {}
};

// Tested when reached, then once per frame.
//
// A predicate written inside the co_await expression must capture by reference (or `this`)
// only: GCC 12 destroys a closure that is a temporary of a co_await expression twice, so one
// holding a shared_ptr or a string by value is freed twice. A closure of references has nothing
// to free, and the frame keeps the referenced locals alive while the routine waits. A predicate
// that must own what it captures goes in a named awaiter first: `Until ready([p] {...});
// co_await ready;`.
struct Until {
  template <class F>
  explicit Until(F&& p) : predicate(std::forward<F>(p)) {}
  std::function<bool()> predicate;
  bool held = false;
  bool await_ready();
  void await_suspend(Routine::Handle h) noexcept;
  void await_resume() const noexcept {}
};

class RoutineScheduler {
 public:
  RoutineScheduler() = default;
  ~RoutineScheduler();
  RoutineScheduler(const RoutineScheduler&) = delete;
  RoutineScheduler& operator=(const RoutineScheduler&) = delete;

  // Runs the routine at once up to its first wait. `owner` may be null (a free routine).
  RoutineId Start(Component* owner, Routine routine);
  void Stop(RoutineId id);
  void StopAll(Component* owner);
  void StopEverything();
  // Frame step 6 (normal waits) and step 9 (end-of-frame waits).
  void Tick(double now, std::uint64_t frame);
  void TickEndOfFrame(std::uint64_t frame);
  bool IsRunning(RoutineId id) const;
  std::size_t Count() const;

  double now = 0;
  std::uint64_t frame = 0;

 private:
  void Resume(RoutineTask& t);
  void Collect();
  std::vector<std::unique_ptr<RoutineTask>> tasks_;
  std::uint64_t nextId_ = 1;
  int depth_ = 0;
  bool collectDue_ = false;     // some task may have ended or been stopped since the last Collect
  bool endOfFrameDue_ = false;  // some task may wait for the end of the frame
};

}  // namespace engine
