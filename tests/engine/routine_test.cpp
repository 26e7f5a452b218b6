/*
 * Runs coroutines on a component and checks when each kind of wait lets them go on, and what ends
 * them. StartRoutine runs the body at once up to its first real wait; after that, app.Frame() or
 * RunFrames() resumes it. The routines report through references to the test's locals, so these
 * must exist for as long as a routine can be resumed. Later tests cover routines that never wait,
 * stop themselves or lose their owner, and check that what they hold is released.
 */
#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "engine/engine.hpp"
#include "support/test_components.hpp"

using namespace engine;
using testing_support::Recorder;

namespace {

struct RoutineTest : ::testing::Test {
  App app;
  // Must stay below app: members are initialised in declaration order, and this one uses app's
  // scene.
  Recorder* owner = app.scene().CreateObject("Owner")->AddComponent<Recorder>();
};

Routine WaitSeconds(double s, std::vector<std::uint64_t>& at) {
  co_await Seconds(s);
  at.push_back(Time::frameCount());
}

TEST_F(RoutineTest, SecondsResumesOnFirstFrameWhenTimeHasPassed) {
  std::vector<std::uint64_t> at;
  owner->StartRoutine(WaitSeconds(0.5, at));
  // Ten frames more than the wait needs, so a second resume would show up in the size of at.
  app.RunFrames(40);
  ASSERT_EQ(at.size(), 1u);
  EXPECT_EQ(at[0], 30u);  // 30 frames of 1/60 s
}

Routine WaitUntil(int& tests, bool& flag, int& resumed) {
  // The condition is a temporary of the co_await expression, so it lives in the coroutine frame
  // until the wait is over.
  co_await Until([&] {
    tests++;
    return flag;
  });
  resumed++;
}

TEST_F(RoutineTest, UntilIsTestedWhenReachedThenOncePerFrame) {
  int tests = 0, resumed = 0;
  bool flag = false;
  owner->StartRoutine(WaitUntil(tests, flag, resumed));
  EXPECT_EQ(tests, 1);
  app.RunFrames(3);
  // One test when the wait was reached plus one in each of three frames makes 4.
  EXPECT_EQ(tests, 4);
  flag = true;
  app.Frame();
  EXPECT_EQ(resumed, 1);
  // Already true when reached: passes without suspending.
  tests = 0;
  owner->StartRoutine(WaitUntil(tests, flag, resumed));
  EXPECT_EQ(resumed, 2);
  EXPECT_EQ(tests, 1);
}

Routine WaitOwnedConditions(std::shared_ptr<int> ticks, std::vector<std::uint64_t>& at) {
  // The condition owns its state and keeps it across frames; an empty std::function always holds.
  Until third([ticks, n = 0]() mutable {
    ++*ticks;
    // n is 1 at the start, then 2 and 3 in the next two frames, so the wait ends at start + 2.
    // Testing a fresh copy each time would see n = 1 forever.
    return ++n >= 3;
  });
  co_await third;
  at.push_back(Time::frameCount());
  Until empty{std::function<bool()>()};
  co_await empty;
  at.push_back(Time::frameCount());
}

TEST_F(RoutineTest, UntilOwningItsStateIsTestedInPlace) {
  auto ticks = std::make_shared<int>(0);
  std::vector<std::uint64_t> at;
  const std::uint64_t start = Time::frameCount();
  owner->StartRoutine(WaitOwnedConditions(ticks, at));
  app.RunFrames(4);
  ASSERT_EQ(at.size(), 2u);
  EXPECT_EQ(at[0], start + 2);
  // The empty condition passes without suspending, hence the same frame number.
  EXPECT_EQ(at[1], start + 2);
  // Four frames ran, yet the count stays at 3: a condition that has held is not tested again.
  EXPECT_EQ(*ticks, 3);
}

Routine Child(std::vector<std::string>& log) {
  log.push_back("child-start");
  co_await NextFrame();
  log.push_back("child-end");
}

Routine Parent(std::vector<std::string>& log) {
  log.push_back("parent-start");
  // The child starts within the parent's own step, and the parent goes on in the same frame in
  // which the child ends.
  co_await Child(log);
  log.push_back("parent-end");
}

TEST_F(RoutineTest, NestedRoutineIsAwaited) {
  std::vector<std::string> log;
  owner->StartRoutine(Parent(log));
  EXPECT_EQ(log, (std::vector<std::string>{"parent-start", "child-start"}));
  app.Frame();
  EXPECT_EQ(log, (std::vector<std::string>{"parent-start", "child-start", "child-end", "parent-end"}));
}

Routine Forever(int& count) {
  for (;;) {
    co_await NextFrame();
    count++;
  }
}

TEST_F(RoutineTest, StopsWhenObjectIsDeactivatedOrDestroyed) {
  int count = 0;
  owner->StartRoutine(Forever(count));
  app.RunFrames(3);
  EXPECT_EQ(count, 3);
  // Deactivating drops the routine for good. Activating the object again does not bring it back,
  // so it has to be started anew.
  owner->sceneObject()->SetActive(false);
  owner->sceneObject()->SetActive(true);
  app.RunFrames(3);
  EXPECT_EQ(count, 3);
  owner->StartRoutine(Forever(count));
  app.scene().Destroy(owner->sceneObject());
  app.RunFrames(3);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(app.scene().routines().Count(), 0u);
}

Routine Spinner(int& passes) {
  for (;;) {
    // This condition holds at once, so the co_await does not suspend by itself. Without a limit
    // the loop would never give control back to StartRoutine.
    co_await Until([] { return true; });
    passes++;
  }
}

TEST_F(RoutineTest, SpinningRoutineIsSuspendedWithAWarning) {
  // Capturing starts before the routine does, because the warning is logged while StartRoutine
  // runs.
  LogCapture logs;
  int passes = 0;
  owner->StartRoutine(Spinner(passes));  // must return
  EXPECT_EQ(passes, kRoutineSpinLimit);
  EXPECT_TRUE(logs.Contains(LogLevel::Warning, "without waiting"));
  // The routine is suspended and not ended, so the next frame gives it another stretch of passes.
  app.Frame();
  EXPECT_GT(passes, kRoutineSpinLimit);
}

Routine SpinChildren(int& n);
Routine Nothing(int& n) {
  n++;
  co_return;
}
Routine SpinChildren(int& n) {
  // Each child ends without waiting, so the parent never has a reason to suspend. The spin limit
  // must therefore cover finished children as well as conditions that already hold.
  for (;;) co_await Nothing(n);
}

TEST_F(RoutineTest, LoopOfNestedRoutinesCannotFreeze) {
  int n = 0;
  owner->StartRoutine(SpinChildren(n));
  EXPECT_LE(n, kRoutineSpinLimit + 1);
  app.Frame();
  EXPECT_GT(n, kRoutineSpinLimit);
}

Routine SelfStop(Component* c, int& after) {
  // The routine is running at this point, so its frame cannot be destroyed yet. It goes on to its
  // next wait and is not resumed from there.
  c->StopAllRoutines();
  co_await NextFrame();
  after++;
}

TEST_F(RoutineTest, RoutineMayStopItself) {
  int after = 0;
  owner->StartRoutine(SelfStop(owner, after));
  app.RunFrames(2);
  EXPECT_EQ(after, 0);
}


// name is taken by value so that the coroutine frame owns it; a reference to the caller's
// temporary would dangle after the wait.
Routine AtEndOfFrame(std::vector<std::string>& log, std::string name) {
  co_await EndOfFrame();
  log.push_back(name + "@" + std::to_string(Time::frameCount()));
}

Routine EndOfFrameThenStart(Component* c, std::vector<std::string>& log) {
  co_await EndOfFrame();
  log.push_back("first@" + std::to_string(Time::frameCount()));
  c->StartRoutine(AtEndOfFrame(log, "started"));
}

Routine NextFrameThenEndOfFrame(std::vector<std::string>& log) {
  for (int i = 0; i < 2; ++i) {
    co_await NextFrame();
    co_await EndOfFrame();
    log.push_back("alternate@" + std::to_string(Time::frameCount()));
  }
}

// However an end-of-frame wait is reached (at a start, after a normal wait, from a routine
// started at the end of a frame), it is resumed at the end of the frame it was taken in, or of
// the next one when taken there, exactly once.
TEST_F(RoutineTest, EndOfFrameWaitsResumeOnceWhereverTheyAreTaken) {
  std::vector<std::string> log;
  app.Frame();
  const std::uint64_t f = Time::frameCount();
  const auto at = [f](const char* name, std::uint64_t later) { return name + ("@" + std::to_string(f + later)); };
  owner->StartRoutine(EndOfFrameThenStart(owner, log));
  owner->StartRoutine(NextFrameThenEndOfFrame(log));
  // "first" resumes at the end of f + 1 and starts the third routine there, whose wait then lasts
  // until the end of f + 2. The two frames left over would reveal a wait resumed twice.
  app.RunFrames(4);
  EXPECT_EQ(log, (std::vector<std::string>{at("first", 1), at("alternate", 1), at("alternate", 2), at("started", 2)}));
}

struct FreeCounter {
  int& freed;
  ~FreeCounter() { ++freed; }
};

Routine Holding(int& freed, int frames) {
  // As a local of the coroutine it is destroyed once, either when the body returns or when the
  // suspended frame is destroyed.
  FreeCounter counter{freed};
  for (int i = 0; i < frames; ++i) co_await NextFrame();
}

Routine HoldingToEndOfFrame(int& freed) {
  FreeCounter counter{freed};
  co_await EndOfFrame();
}

// id is held by reference and read a frame later, so the caller's variable must live until then.
Routine StopNextFrame(Component* c, const RoutineId& id) {
  co_await NextFrame();
  c->StopRoutine(id);
}

// A routine's frame (and all it holds) goes in the frame the routine ends, however it ends.
TEST_F(RoutineTest, EndedRoutinesAreFreedInTheFrameTheyEnd) {
  enum class How { Returns, ReturnsAtEndOfFrame, StoppedByAnotherRoutine, StoppedFromOutside, OwnerDestroyed };
  for (How how : {How::Returns, How::ReturnsAtEndOfFrame, How::StoppedByAnotherRoutine, How::StoppedFromOutside,
                  How::OwnerDestroyed}) {
    SCOPED_TRACE(static_cast<int>(how));
    Recorder* c = app.scene().CreateObject("Holder")->AddComponent<Recorder>();
    int freed = 0;
    // One frame lets Holding return by itself; 100 is more than the test runs, so in those cases
    // only a stop or the owner's end can free it.
    RoutineId id = c->StartRoutine(how == How::ReturnsAtEndOfFrame ? HoldingToEndOfFrame(freed)
                                                                    : Holding(freed, how == How::Returns ? 1 : 100));
    if (how == How::StoppedByAnotherRoutine) c->StartRoutine(StopNextFrame(c, id));
    if (how == How::StoppedFromOutside) c->StopRoutine(id);
    if (how == How::OwnerDestroyed) app.scene().Destroy(c->sceneObject());
    // Freeing may wait for this frame even when the stop came before it, so the count is checked
    // only afterwards.
    app.Frame();
    EXPECT_EQ(freed, 1);
    app.RunFrames(2);
    EXPECT_EQ(freed, 1);
  }
}

}  // namespace
