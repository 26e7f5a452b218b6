// The order of one frame: starts, physics steps, frame, routines, tweens, late frame, end-of-frame
// routines, freeing. Game code leans on this order (a tween started in OnFrame moves in the same
// frame, a routine waiting a frame resumes after the next OnFrame), so it is pinned here.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine.hpp"
#include "engine/tween/tween.hpp"

using namespace engine;

namespace {

using Steps = std::vector<std::string>;

class Doomed : public Component {
  JP_COMPONENT(Doomed)
 public:
  Steps* log = nullptr;
  ~Doomed() override {
    if (log) log->push_back("freed");
  }
};

class FrameProbe : public Component {
  JP_COMPONENT(FrameProbe)
 public:
  Steps* log = nullptr;
  SceneObject* doomed = nullptr;  // destroyed in the first OnFrame
  int physicsSteps = 0;
  int frames = 0;
  std::vector<float> physicsDt;
  std::vector<float> frameDt;

  void OnStart() override {
    Say("start");
    StartRoutine(EveryFrame());
    StartRoutine(EveryEndOfFrame());
    Tween::Value(this, 0, 1, 1000.0, [this](float) { Say("tween"); });
  }
  void OnPhysicsStep() override {
    Say("physics");
    physicsSteps++;
    physicsDt.push_back(Time::deltaTime());
  }
  void OnFrame() override {
    Say("frame");
    frames++;
    frameDt.push_back(Time::deltaTime());
    if (doomed) {
      scene()->Destroy(doomed);
      doomed = nullptr;
    }
  }
  void OnLateFrame() override { Say("late"); }

 private:
  void Say(const char* what) {
    if (log) log->push_back(what);
  }
  Routine EveryFrame() {
    for (;;) {
      co_await NextFrame();
      Say("routine");
    }
  }
  Routine EveryEndOfFrame() {
    for (;;) {
      co_await EndOfFrame();
      Say("end-of-frame");
    }
  }
};

struct FrameOrderTest : ::testing::Test {
  Steps log;  // outlives the app, whose teardown may still reach the probes
  App app;
  FrameProbe* MakeProbe(bool withLog) {
    auto* p = app.scene().CreateObject("Probe")->AddComponent<FrameProbe>();
    if (withLog) p->log = &log;
    return p;
  }
};

TEST_F(FrameOrderTest, StepsOfOneFrameRunInOrder) {
  app.Frame();  // the physics clock now holds 1/60 s, so the probe's first frame has a step
  FrameProbe* probe = MakeProbe(true);
  SceneObject* doomed = app.scene().CreateObject("Doomed");
  doomed->AddComponent<Doomed>()->log = &log;
  probe->doomed = doomed;
  EXPECT_TRUE(log.empty());  // nothing runs before the frame

  app.Frame();
  EXPECT_EQ(log, (Steps{"start", "physics", "frame", "tween", "late", "end-of-frame", "freed"}));
  log.clear();
  app.Frame();
  EXPECT_EQ(log, (Steps{"physics", "frame", "routine", "tween", "late", "end-of-frame"}));
}

TEST_F(FrameOrderTest, PhysicsStepsKeepTheirOwnClock) {
  FrameProbe* probe = MakeProbe(false);
  std::vector<int> perFrame;
  for (int i = 0; i < 60; ++i) {
    int before = probe->physicsSteps;
    app.Frame();
    perFrame.push_back(probe->physicsSteps - before);
  }
  // 1/60 s frames against 0.02 s steps: none in the first frame, then five steps every six frames.
  EXPECT_EQ(perFrame[0], 0);
  for (int i = 1; i < 6; ++i) EXPECT_EQ(perFrame[static_cast<std::size_t>(i)], 1) << i;
  EXPECT_EQ(probe->physicsSteps, 50);
  for (float dt : probe->physicsDt) EXPECT_FLOAT_EQ(dt, 0.02f);
  for (float dt : probe->frameDt) EXPECT_FLOAT_EQ(dt, 1.0f / 60.0f);
}

// Counts the per-frame callbacks it receives; the subclasses below fill in different ones.
class CallbackCounter : public Component {
  JP_COMPONENT(CallbackCounter)
 public:
  int physics = 0, frames = 0, lates = 0;
};

class FrameAndLate : public CallbackCounter {
  JP_COMPONENT(FrameAndLate)
 public:
  void OnFrame() override { frames++; }
  void OnLateFrame() override { lates++; }
};

// Inherits OnFrame and OnLateFrame from the class above and adds a physics step.
class InheritsFrame : public FrameAndLate {
  JP_COMPONENT(InheritsFrame)
 public:
  void OnPhysicsStep() override { physics++; }
};

// No JP_COMPONENT of its own: it reports its base's type name, yet its override still runs.
class UnregisteredPhysics : public CallbackCounter {
 public:
  void OnPhysicsStep() override { physics++; }
};

TEST_F(FrameOrderTest, EveryCallbackATypeFillsInRunsWhereverItIsDeclared) {
  struct Case {
    const char* name;
    CallbackCounter* counter;
    bool physics, frame, late;
  };
  auto add = [&](auto* c) { return static_cast<CallbackCounter*>(c); };
  SceneObject* o = app.scene().CreateObject("Counters");
  const std::vector<Case> cases = {
      {"none", add(o->AddComponent<CallbackCounter>()), false, false, false},
      {"frame and late", add(o->AddComponent<FrameAndLate>()), false, true, true},
      {"inherited", add(o->AddComponent<InheritsFrame>()), true, true, true},
      {"unregistered subclass", add(o->AddComponent<UnregisteredPhysics>()), true, false, false},
  };
  app.RunFrames(6);  // five physics steps
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.counter->physics, c.physics ? 5 : 0);
    EXPECT_EQ(c.counter->frames, c.frame ? 6 : 0);
    EXPECT_EQ(c.counter->lates, c.late ? 6 : 0);
  }
}

Routine WaitThenMark(double seconds, bool& done) {
  co_await Seconds(seconds);
  done = true;
}

TEST_F(FrameOrderTest, TimeScaleZeroStopsGameTimeRoutinesAndTweens) {
  FrameProbe* probe = MakeProbe(false);
  SceneObject* box = app.scene().CreateObject("Box");
  bool waited = false;
  probe->StartRoutine(WaitThenMark(0.5, waited));
  Tween::MoveLocalAxis(&box->transform(), 0, 10, 1.0).SetEase(Ease::Linear);
  app.RunFrames(15);  // a quarter second
  double gameTime = Time::time();
  double realTime = Time::unscaledTime();
  float x = box->transform().localPosition().x;
  int steps = probe->physicsSteps;
  int frames = probe->frames;

  Time::SetTimeScale(0);
  app.RunFrames(120);
  EXPECT_EQ(Time::time(), gameTime);
  EXPECT_NEAR(Time::unscaledTime(), realTime + 2.0, 1e-6);
  EXPECT_FALSE(waited);
  EXPECT_EQ(box->transform().localPosition().x, x);
  EXPECT_EQ(probe->physicsSteps, steps);
  EXPECT_EQ(probe->frames, frames + 120);  // frames still run, with a zero frame time
  EXPECT_EQ(probe->frameDt.back(), 0.0f);

  Time::SetTimeScale(1);
  app.RunFrames(14);
  EXPECT_FALSE(waited);
  app.Frame();  // 0.5 s of game time since the routine began
  EXPECT_TRUE(waited);
  EXPECT_NEAR(box->transform().localPosition().x, 5, 1e-3);
  EXPECT_GT(probe->physicsSteps, steps);
}

// A routine started during a frame waits from that frame: one frame for NextFrame, game time
// from the frame's own time for Seconds.
class Starter : public Component {
  JP_COMPONENT(Starter)
 public:
  std::vector<std::uint64_t> nextFrameAt;
  std::vector<std::uint64_t> secondsAt;
  void OnFrame() override {
    if (Time::frameCount() != 3) return;
    StartRoutine(AfterNextFrame());
    StartRoutine(AfterSeconds());
  }
  Routine AfterNextFrame() {
    co_await NextFrame();
    nextFrameAt.push_back(Time::frameCount());
  }
  Routine AfterSeconds() {
    co_await Seconds(0.5);
    secondsAt.push_back(Time::frameCount());
  }
};

TEST_F(FrameOrderTest, RoutinesStartedInAFrameWaitFromThatFrame) {
  auto* s = app.scene().CreateObject("Starter")->AddComponent<Starter>();
  app.RunFrames(40);
  EXPECT_EQ(s->nextFrameAt, (std::vector<std::uint64_t>{4}));
  EXPECT_EQ(s->secondsAt, (std::vector<std::uint64_t>{33}));
}

}  // namespace
