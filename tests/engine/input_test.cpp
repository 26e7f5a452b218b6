/*
 * Drives the input system through real application frames with scripted touches and checks what a
 * game would read after each one: touch phase, position and movement, the pointer that follows the
 * first finger down, and the back action. A test first queues steps on the script, many of them
 * for given frame numbers, then advances the App; frames count from 1. Touches and pointer state
 * describe the frame just run, so its checks must come before the next advance.
 */
#include <gtest/gtest.h>

#include "engine/engine.hpp"
#include "engine/input/input.hpp"
#include "engine/input/scripted_input_source.hpp"

using namespace engine;

namespace {

struct Expect {
  int touches;
  TouchPhase phase;  // of touch 0, when there is one
  Vec2 position;
  Vec2 delta;
  bool pressed, held, released;
};

// in and script refer into app, so app has to stay the first member.
struct InputTest : ::testing::Test {
  App app;
  Input& in = app.input();
  ScriptedInputSource& script = in.UseScripted();

  // Runs one frame per row, then compares. A failed ASSERT leaves just this helper, not the
  // calling test.
  void Check(const std::vector<Expect>& frames) {
    for (std::size_t f = 0; f < frames.size(); ++f) {
      app.Frame();
      const Expect& e = frames[f];
      SCOPED_TRACE("frame " + std::to_string(app.time().frameCount));
      ASSERT_EQ(in.touchCount(), e.touches);
      if (e.touches > 0) {
        const Touch& t = in.GetTouch(0);
        EXPECT_EQ(t.phase, e.phase);
        EXPECT_EQ(t.position, e.position);
        EXPECT_EQ(t.deltaPosition, e.delta);
      }
      EXPECT_EQ(in.PointerPressed(), e.pressed);
      EXPECT_EQ(in.PointerHeld(), e.held);
      EXPECT_EQ(in.PointerReleased(), e.released);
    }
  }
};

using P = TouchPhase;

// The drag of 40 over 2 frames moves 20 a frame: press on frame 2, moves on 3 and 4, holds on 5
// and 6, release on 7.
TEST_F(InputTest, ScriptedDragGoesThroughEveryPhaseAndEndedCountsOnItsLastFrame) {
  script.Finger(0, 2).Press({100, 100}).DragTo({140, 100}, 2).Hold(2).Release();
  Check({
      {0, P::Began, {}, {}, false, false, false},
      {1, P::Began, {100, 100}, {0, 0}, true, true, false},
      {1, P::Moved, {120, 100}, {20, 0}, false, true, false},
      {1, P::Moved, {140, 100}, {20, 0}, false, true, false},
      {1, P::Stationary, {140, 100}, {0, 0}, false, true, false},
      {1, P::Stationary, {140, 100}, {0, 0}, false, true, false},
      {1, P::Ended, {140, 100}, {0, 0}, false, false, true},
      {0, P::Began, {}, {}, false, false, false},
  });
  EXPECT_EQ(in.pointerPosition(), Vec2(140, 100));  // kept after release
}

TEST_F(InputTest, CancelledTouchCountsOnItsLastFrameAsCanceled) {
  script.Finger(3, 1).Press({10, 20}).Hold(1).Cancel();
  Check({
      {1, P::Began, {10, 20}, {0, 0}, true, true, false},
      {1, P::Stationary, {10, 20}, {0, 0}, false, true, false},
      {1, P::Canceled, {10, 20}, {0, 0}, false, false, true},
      {0, P::Began, {}, {}, false, false, false},
  });
}

// Three changes arriving between two frames are spread over three frames, one each, so no press or
// release is lost.
TEST_F(InputTest, TapShorterThanAFrameBeginsAndEndsOnSeparateFrames) {
  app.Frame();
  script.Down({5, 5});
  script.Up();
  script.Down({7, 7});  // the mouse pressed again before the next frame: a new touch
  Check({
      {1, P::Began, {5, 5}, {0, 0}, true, true, false},
      {1, P::Ended, {5, 5}, {0, 0}, false, false, true},
      {1, P::Began, {7, 7}, {0, 0}, true, true, false},
  });
}

// Finger 0 is down on frames 1 to 3 and ends on 4; finger 1 begins on 2 and ends on 6.
TEST_F(InputTest, SecondFingerNeitherPressesNorMovesThePointer) {
  script.Finger(0, 1).Press({1, 1}).Hold(2).Release();
  script.Finger(1, 2).Press({9, 9}).Hold(3).Release();
  app.Frame();
  EXPECT_TRUE(in.PointerPressed());
  app.Frame();
  EXPECT_EQ(in.touchCount(), 2);
  EXPECT_EQ(in.GetTouch(1).fingerId, 1);
  EXPECT_FALSE(in.PointerPressed());
  EXPECT_EQ(in.pointerPosition(), Vec2(1, 1));
  app.RunFrames(2);  // finger 0 ended on the last of these
  EXPECT_TRUE(in.PointerReleased());
  app.Frame();  // finger 1 is still down but was never the pointer
  EXPECT_FALSE(in.PointerHeld());
  EXPECT_FALSE(in.PointerPressed());
  EXPECT_EQ(in.touchCount(), 1);
}

TEST_F(InputTest, BackActionLastsOneFrame) {
  script.BackAt(2);
  app.Frame();
  EXPECT_FALSE(in.BackPressed());
  app.Frame();
  EXPECT_TRUE(in.BackPressed());
  app.Frame();
  EXPECT_FALSE(in.BackPressed());
}

TEST_F(InputTest, StepsScheduledForPastFramesArriveWithTheNextFrame) {
  app.RunFrames(5);
  script.PressAt(2, {3, 4});
  app.Frame();
  ASSERT_EQ(in.touchCount(), 1);
  EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Began);
}

// No finger is down; an index past the end gives a Canceled touch and a warning.
TEST_F(InputTest, TouchOutOfRangeIsEmptyAndWarns) {
  LogCapture log;
  app.Frame();
  const Touch& t = in.GetTouch(2);
  EXPECT_EQ(t.phase, TouchPhase::Canceled);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "touch 2"));
}

}  // namespace
