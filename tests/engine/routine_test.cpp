#include <gtest/gtest.h>

#include "engine/engine.hpp"
#include "support/test_components.hpp"

using namespace engine;
using testing_support::Recorder;

namespace {

struct RoutineTest : ::testing::Test {
  App app;
  Recorder* owner = app.scene().CreateObject("Owner")->AddComponent<Recorder>();
};

Routine WaitSeconds(double s, std::vector<std::uint64_t>& at) {
  co_await Seconds(s);
  at.push_back(Time::frameCount());
}

TEST_F(RoutineTest, SecondsResumesOnFirstFrameWhenTimeHasPassed) {
  std::vector<std::uint64_t> at;
  owner->StartRoutine(WaitSeconds(0.5, at));
  app.RunFrames(40);
  ASSERT_EQ(at.size(), 1u);
  EXPECT_EQ(at[0], 30u);  // 30 frames of 1/60 s
}

Routine WaitUntil(int& tests, bool& flag, int& resumed) {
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

Routine Child(std::vector<std::string>& log) {
  log.push_back("child-start");
  co_await NextFrame();
  log.push_back("child-end");
}

Routine Parent(std::vector<std::string>& log) {
  log.push_back("parent-start");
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
    co_await Until([] { return true; });
    passes++;
  }
}

TEST_F(RoutineTest, SpinningRoutineIsSuspendedWithAWarning) {
  LogCapture logs;
  int passes = 0;
  owner->StartRoutine(Spinner(passes));  // must return
  EXPECT_EQ(passes, kRoutineSpinLimit);
  EXPECT_TRUE(logs.Contains(LogLevel::Warning, "without waiting"));
  app.Frame();
  EXPECT_GT(passes, kRoutineSpinLimit);
}

Routine SpinChildren(int& n);
Routine Nothing(int& n) {
  n++;
  co_return;
}
Routine SpinChildren(int& n) {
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

}  // namespace
