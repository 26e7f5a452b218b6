#include "engine/routine/routine.hpp"

#include <algorithm>
#include <string>

#include "engine/core/log.hpp"
#include "engine/scene/component.hpp"

namespace engine {
namespace {
RoutineScheduler* g_current = nullptr;
}

namespace detail {
RoutineScheduler*& CurrentScheduler() { return g_current; }
RoutineTask*& CurrentTaskSlot() {
  static RoutineTask* task = nullptr;
  return task;
}
RoutineTask* CurrentTask() { return CurrentTaskSlot(); }

double RoutineTime() { return g_current ? g_current->now : 0.0; }

bool PassWithoutSuspend(RoutineTask* task) {
  if (!task || task->stopped) return false;
  std::uint64_t frame = g_current ? g_current->frame : 0;
  if (task->passesFrame != frame) {
    task->passesFrame = frame;
    task->passes = 0;
  }
  if (++task->passes > kRoutineSpinLimit) {
    if (task->passes == kRoutineSpinLimit + 1) {
      std::string who = task->owner ? task->owner->TypeName() : std::string("a free routine");
      Log::Warning("Routine of " + who + " passed " + std::to_string(kRoutineSpinLimit) +
                   " waits in one frame without waiting; it resumes next frame");
    }
    return false;
  }
  return true;
}

void Suspend(RoutineTask* task, std::coroutine_handle<> h, WaitKind kind) {
  if (!task) return;
  task->leaf = h;
  task->wait = kind;
  task->passesFrame = g_current ? g_current->frame : 0;
  task->until = nullptr;
}
}  // namespace detail

void Routine::promise_type::FinalAwaiter::await_suspend(std::coroutine_handle<promise_type> h) noexcept {
  auto& p = h.promise();
  // A nested routine that ends inside its parent's co_await hands back to that co_await, which
  // sees it done; one resumed later by the scheduler resumes its parent itself. Either way the
  // parent may free this frame, so nothing here touches it after the resume.
  if (p.continuation) {
    if (!p.startingInline) p.continuation.resume();
    return;
  }
  if (p.task) p.task->done = true;
}

void Routine::promise_type::unhandled_exception() {
  try {
    throw;
  } catch (const std::exception& e) {
    Log::Error(std::string("Routine stopped by an exception: ") + e.what());
  } catch (...) {
    Log::Error("Routine stopped by an unknown exception");
  }
}

bool Routine::await_suspend(Handle parent) noexcept {
  auto& child = handle_.promise();
  child.task = parent.promise().task;
  child.continuation = parent;
  // Entering a nested routine counts as a passed wait, so a loop of routines that never wait
  // cannot freeze the frame either.
  if (!detail::PassWithoutSuspend(child.task)) {
    detail::Suspend(child.task, handle_, WaitKind::NextFrame);
    return true;
  }
  child.startingInline = true;
  handle_.resume();
  child.startingInline = false;
  // Done: the parent goes on at once. Otherwise the child waits and resumes the parent when it ends.
  return !handle_.done();
}

bool Seconds::await_ready() noexcept {
  target = detail::RoutineTime() + seconds;
  // A zero wait already holds: it passes, unless the spin guard makes it wait a frame.
  return seconds <= 0 && detail::PassWithoutSuspend(detail::CurrentTask());
}

void Seconds::await_suspend(Routine::Handle h) noexcept {
  RoutineTask* task = h.promise().task;
  detail::Suspend(task, h, seconds <= 0 ? WaitKind::NextFrame : WaitKind::Seconds);
  if (task && seconds > 0) task->resumeAt = target;
}

bool Until::await_ready() {
  held = !predicate || predicate();
  return held && detail::PassWithoutSuspend(detail::CurrentTask());
}

void Until::await_suspend(Routine::Handle h) noexcept {
  RoutineTask* task = h.promise().task;
  if (held) {
    detail::Suspend(task, h, WaitKind::NextFrame);
    return;
  }
  detail::Suspend(task, h, WaitKind::Until);
  if (task) task->until = predicate;
}

RoutineScheduler::~RoutineScheduler() { StopEverything(); }

RoutineId RoutineScheduler::Start(Component* owner, Routine routine) {
  if (!routine.Valid()) return {};
  RoutineScheduler* prev = detail::CurrentScheduler();
  detail::CurrentScheduler() = this;
  auto task = std::make_unique<RoutineTask>();
  task->id = nextId_++;
  if (owner) {
    task->owner = Ref<Component>(owner);
    task->hasOwner = true;
  }
  task->root = routine.Release();
  task->root.promise().task = task.get();
  task->leaf = task->root;
  RoutineTask* raw = task.get();
  tasks_.push_back(std::move(task));
  Resume(*raw);
  RoutineId id{raw->id};
  detail::CurrentScheduler() = prev ? prev : this;
  if (depth_ == 0) Collect();
  return id;
}

void RoutineScheduler::Resume(RoutineTask& t) {
  if (t.done || t.stopped || !t.leaf) return;
  t.running = true;
  ++depth_;
  auto leaf = t.leaf;
  t.leaf = {};
  RoutineTask* prevTask = detail::CurrentTaskSlot();
  detail::CurrentTaskSlot() = &t;
  leaf.resume();
  detail::CurrentTaskSlot() = prevTask;
  --depth_;
  t.running = false;
  // A task ends or takes a new wait only while it runs; routines started or stopped meanwhile
  // note themselves.
  if (t.done || t.stopped) collectDue_ = true;
  if (t.wait == WaitKind::EndOfFrame && !t.done) endOfFrameDue_ = true;
}

void RoutineScheduler::Stop(RoutineId id) {
  for (auto& t : tasks_)
    if (t->id == id.value) t->stopped = collectDue_ = true;
  if (depth_ == 0) Collect();
}

void RoutineScheduler::StopAll(Component* owner) {
  if (!owner) return;
  const auto& life = owner->LifeHandle();
  for (auto& t : tasks_)
    if (t->hasOwner && t->owner.LifeHandle() == life) t->stopped = collectDue_ = true;
  if (depth_ == 0) Collect();
}

void RoutineScheduler::StopEverything() {
  for (auto& t : tasks_) t->stopped = true;
  collectDue_ = true;
  if (depth_ == 0) Collect();
}

void RoutineScheduler::Collect() {
  // Most frames nothing ends, and the scan would visit every waiting task twice a frame.
  if (!collectDue_) return;
  collectDue_ = false;
  auto it = std::remove_if(tasks_.begin(), tasks_.end(), [this](const std::unique_ptr<RoutineTask>& t) {
    if (!(t->done || t->stopped)) return false;
    if (t->running) {
      collectDue_ = true;  // freed once it has returned
      return false;
    }
    if (t->root) t->root.destroy();
    t->root = {};
    return true;
  });
  tasks_.erase(it, tasks_.end());
}

void RoutineScheduler::Tick(double nowTime, std::uint64_t frameNo) {
  now = nowTime;
  frame = frameNo;
  RoutineScheduler* prev = detail::CurrentScheduler();
  detail::CurrentScheduler() = this;
  std::size_t n = tasks_.size();
  for (std::size_t i = 0; i < n; ++i) {
    RoutineTask& t = *tasks_[i];
    if (t.done || t.stopped || t.running || !t.leaf) continue;
    if (t.hasOwner && !t.owner) {
      t.stopped = collectDue_ = true;
      continue;
    }
    bool go = false;
    switch (t.wait) {
      case WaitKind::NextFrame: go = t.passesFrame < frame; break;
      case WaitKind::Seconds: go = now >= t.resumeAt - 1e-9; break;
      case WaitKind::Until: go = t.passesFrame < frame && (!t.until || t.until()); break;
      default: break;
    }
    if (go) Resume(t);
  }
  detail::CurrentScheduler() = prev ? prev : this;
  Collect();
}

void RoutineScheduler::TickEndOfFrame(std::uint64_t frameNo) {
  frame = frameNo;
  // Every end-of-frame wait before this pass is resumed in it; one taken from now on notes itself.
  if (!endOfFrameDue_) {
    Collect();
    return;
  }
  endOfFrameDue_ = false;
  RoutineScheduler* prev = detail::CurrentScheduler();
  detail::CurrentScheduler() = this;
  std::size_t n = tasks_.size();
  for (std::size_t i = 0; i < n; ++i) {
    RoutineTask& t = *tasks_[i];
    if (t.done || t.stopped || !t.leaf || t.wait != WaitKind::EndOfFrame) continue;
    if (t.running) {
      endOfFrameDue_ = true;
      continue;
    }
    if (t.hasOwner && !t.owner) {
      t.stopped = collectDue_ = true;
      continue;
    }
    Resume(t);
  }
  detail::CurrentScheduler() = prev ? prev : this;
  Collect();
}

bool RoutineScheduler::IsRunning(RoutineId id) const {
  for (auto& t : tasks_)
    if (t->id == id.value) return !t->done && !t->stopped;
  return false;
}

std::size_t RoutineScheduler::Count() const {
  std::size_t n = 0;
  for (auto& t : tasks_) n += !t->done && !t->stopped;
  return n;
}

}  // namespace engine
