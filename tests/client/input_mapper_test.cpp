// SDL events in, the touches the game samples out: a table per way of steering.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "client/sdl_input_source.hpp"
#include "engine/engine.hpp"
#include "engine/input/input.hpp"

namespace {
using client::InputMapper;
using engine::TouchPhase;
using engine::Vec2;

// The window is 270 x 480 points on a 2x screen: 540 x 960 drawable pixels.
constexpr int kWinW = 270, kWinH = 480, kPixW = 540, kPixH = 960;

SDL_Event MouseButton(bool down, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.button = button;
  e.button.which = which;
  e.button.x = x;
  e.button.y = y;
  return e;
}
SDL_Event MouseDown(int x, int y) { return MouseButton(true, x, y); }
SDL_Event MouseUp(int x, int y) { return MouseButton(false, x, y); }
SDL_Event MouseMove(int x, int y, Uint32 which = 0) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.which = which;
  e.motion.x = x;
  e.motion.y = y;
  return e;
}
SDL_Event Key(SDL_Scancode code, bool down, bool repeat = false) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.keysym.scancode = code;
  e.key.repeat = repeat ? 1 : 0;
  return e;
}
SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.fingerId = id;
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}
SDL_Event Stick(SDL_GameControllerAxis axis, Sint16 value) {
  SDL_Event e{};
  e.type = SDL_CONTROLLERAXISMOTION;
  e.caxis.axis = static_cast<Uint8>(axis);
  e.caxis.value = value;
  return e;
}

struct Seen {
  int finger;
  TouchPhase phase;
  Vec2 position;
};

// One frame: the events that happen before it, what the game samples in it.
struct Step {
  std::vector<SDL_Event> events;
  std::vector<Seen> touches;  // oldest first
  bool back = false;
  bool releaseAll = false;    // the window loses focus before the frame
};

class InputMapperTest : public ::testing::Test {
 protected:
  void SetUp() override {
    source_ = static_cast<client::SdlInputSource*>(app_.input().SetSource(std::make_unique<client::SdlInputSource>()));
    source_->mapper().SetViewport(kWinW, kWinH, kPixW, kPixH);
  }
  void Run(const std::vector<Step>& steps) {
    for (std::size_t i = 0; i < steps.size(); ++i) {
      SCOPED_TRACE("step " + std::to_string(i));
      const Step& s = steps[i];
      if (s.releaseAll) source_->ReleaseAll();
      for (const SDL_Event& e : s.events) source_->Handle(e);
      app_.Frame();
      const engine::Input& in = app_.input();
      ASSERT_EQ(in.touchCount(), static_cast<int>(s.touches.size()));
      for (std::size_t t = 0; t < s.touches.size(); ++t) {
        const engine::Touch& got = in.GetTouch(static_cast<int>(t));
        EXPECT_EQ(got.fingerId, s.touches[t].finger);
        EXPECT_EQ(got.phase, s.touches[t].phase);
        EXPECT_NEAR(got.position.x, s.touches[t].position.x, 0.01f);
        EXPECT_NEAR(got.position.y, s.touches[t].position.y, 0.01f);
      }
      EXPECT_EQ(in.BackPressed(), s.back);
    }
  }
  float Reach() const { return source_->mapper().VirtualReach(); }
  Vec2 Centre() const { return Vec2(kPixW / 2, kPixH / 2); }

  engine::App app_;
  client::SdlInputSource* source_ = nullptr;
};

constexpr int kMouse = InputMapper::kMouseFinger, kKeys = InputMapper::kKeysFinger, kStick = InputMapper::kStickFinger;
using P = TouchPhase;

TEST_F(InputMapperTest, HeldLeftMouseButtonIsTouchZeroInDrawablePixels) {
  // Window points (100, 80) from the top-left are pixels (200, 800) from the bottom-left.
  Run({
      {{MouseMove(10, 10)}, {}},  // hovering is not a touch
      {{MouseDown(100, 80)}, {{kMouse, P::Began, {200, 800}}}},
      {{MouseMove(110, 80)}, {{kMouse, P::Moved, {220, 800}}}},
      {{}, {{kMouse, P::Stationary, {220, 800}}}},
      {{MouseUp(120, 90)}, {{kMouse, P::Ended, {240, 780}}}},
      {{}, {}},
      // The right button and mouse events SDL makes up from touches are not the mouse.
      {{MouseButton(true, 50, 50, SDL_BUTTON_RIGHT), MouseButton(true, 50, 50, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID)}, {}},
  });
}

TEST_F(InputMapperTest, FingersAreTouchesOfTheirOwnAndReuseFreedIds) {
  Run({
      {{Finger(SDL_FINGERDOWN, 77, 0.25f, 0.5f)}, {{1, P::Began, {135, 480}}}},
      {{Finger(SDL_FINGERDOWN, 78, 0.5f, 0.25f)}, {{1, P::Stationary, {135, 480}}, {2, P::Began, {270, 720}}}},
      {{Finger(SDL_FINGERMOTION, 77, 0.3f, 0.5f)}, {{1, P::Moved, {162, 480}}, {2, P::Stationary, {270, 720}}}},
      {{Finger(SDL_FINGERUP, 77, 0.3f, 0.5f)}, {{1, P::Ended, {162, 480}}, {2, P::Stationary, {270, 720}}}},
      {{Finger(SDL_FINGERDOWN, 79, 1.0f, 1.0f)}, {{2, P::Stationary, {270, 720}}, {1, P::Began, {540, 0}}}},
      {{Finger(SDL_FINGERMOTION, 5, 0.1f, 0.1f)}, {{2, P::Stationary, {270, 720}}, {1, P::Stationary, {540, 0}}}},
  });
}

TEST_F(InputMapperTest, KeysDragAVirtualFingerFromTheCentre) {
  const Vec2 c = Centre();
  const float r = Reach(), d = Reach() * 0.70710678f;
  Run({
      // The press lands at the centre first, the drag follows on the next frame.
      {{Key(SDL_SCANCODE_D, true)}, {{kKeys, P::Began, c}}},
      {{Key(SDL_SCANCODE_D, true, true)}, {{kKeys, P::Moved, c + Vec2(r, 0)}}},
      {{}, {{kKeys, P::Stationary, c + Vec2(r, 0)}}},
      // Up arrow too: a diagonal of the same length.
      {{Key(SDL_SCANCODE_UP, true)}, {{kKeys, P::Moved, c + Vec2(d, d)}}},
      // W and the up arrow are one direction: lifting one of two keeps it.
      {{Key(SDL_SCANCODE_W, true), Key(SDL_SCANCODE_UP, false)}, {{kKeys, P::Stationary, c + Vec2(d, d)}}},
      {{Key(SDL_SCANCODE_D, false)}, {{kKeys, P::Moved, c + Vec2(0, r)}}},
      {{Key(SDL_SCANCODE_W, false)}, {{kKeys, P::Ended, c + Vec2(0, r)}}},
      {{}, {}},
      // Opposite keys cancel out: no finger at all.
      {{Key(SDL_SCANCODE_A, true), Key(SDL_SCANCODE_RIGHT, true)}, {}},
  });
}

TEST_F(InputMapperTest, LeftStickSteersLikeTheKeysPastItsDeadZone) {
  const Vec2 c = Centre();
  const float r = Reach();
  Run({
      {{Stick(SDL_CONTROLLER_AXIS_LEFTX, 3000)}, {}},  // inside the dead zone
      {{Stick(SDL_CONTROLLER_AXIS_LEFTX, 32767)}, {{kStick, P::Began, c}}},
      {{}, {{kStick, P::Moved, c + Vec2(r, 0)}}},
      // Pushed up (the stick's y grows downwards): the finger goes up the screen.
      {{Stick(SDL_CONTROLLER_AXIS_LEFTX, 0), Stick(SDL_CONTROLLER_AXIS_LEFTY, -32767)}, {{kStick, P::Moved, c + Vec2(0, r)}}},
      {{Stick(SDL_CONTROLLER_AXIS_LEFTY, 0)}, {{kStick, P::Ended, c + Vec2(0, r)}}},
  });
}

TEST_F(InputMapperTest, EscapeIsBackAndLosingFocusCancelsEverythingHeld) {
  const Vec2 c = Centre();
  Run({
      {{Key(SDL_SCANCODE_ESCAPE, true)}, {}, true},
      {{Key(SDL_SCANCODE_ESCAPE, true, true)}, {}, false},  // a held key repeats nothing
      {{MouseDown(10, 470), Key(SDL_SCANCODE_S, true)}, {{kMouse, P::Began, {20, 20}}, {kKeys, P::Began, c}}},
      {{}, {{kMouse, P::Stationary, {20, 20}}, {kKeys, P::Moved, c - Vec2(0, Reach())}}},
      {{}, {{kMouse, P::Canceled, {20, 20}}, {kKeys, P::Canceled, c - Vec2(0, Reach())}}, false, true},
      {{}, {}},
      // Keys lifted while away do not come back; the key must be pressed again.
      {{Key(SDL_SCANCODE_S, false)}, {}},
  });
}

}  // namespace
