#pragma once
#include <SDL2/SDL.h>

#include <cstdint>
#include <map>
#include <vector>

#include "engine/input/input.hpp"

namespace client {

// Turns SDL events into the engine's touch events, so that every way of steering reaches the
// game as touches: the held left mouse button is finger 0, each SDL finger is a touch of its
// own, and the WASD/arrow keys and a gamepad's left stick each move a virtual finger that
// presses at the screen centre and drags from there in their direction. Escape (and the
// gamepad's B button) is the back action. Positions are drawable pixels, origin bottom-left.
//
// No window or device is needed: events are plain SDL_Event records, so tests feed it tables.
class InputMapper {
 public:
  static constexpr int kMouseFinger = 0;
  static constexpr int kFirstTouchFinger = 1;  // SDL fingers get the free ids from here
  static constexpr int kKeysFinger = 100;
  static constexpr int kStickFinger = 101;
  static constexpr float kStickDeadZone = 0.22f;

  // Window size in points and drawable size in pixels (they differ on high-DPI screens).
  void SetViewport(int windowWidth, int windowHeight, int drawableWidth, int drawableHeight);
  // Appends what one SDL event means.
  void Map(const SDL_Event& event, std::vector<engine::InputEvent>& out);
  // Once per frame, before the engine samples input: moves the virtual fingers of the keys and
  // the stick. A virtual finger presses on one frame and moves on the next, so the game sees
  // the press at the centre before the drag.
  void Update(std::vector<engine::InputEvent>& out);
  // Lets go of everything held (the window lost focus): touches are cancelled.
  void ReleaseAll(std::vector<engine::InputEvent>& out);

  // How far the virtual finger drags from the centre, in pixels.
  float VirtualReach() const;
  engine::Vec2 Centre() const;
  engine::Vec2 KeyDirection() const;
  engine::Vec2 StickDirection() const;

 private:
  struct Virtual {
    bool down = false;
    bool pressSent = false;  // the press went out; moves follow from the next frame
    engine::Vec2 position{0, 0};
  };
  engine::Vec2 FromWindow(float x, float y) const;
  engine::Vec2 FromNormalized(float x, float y) const;
  void Drive(Virtual& v, int finger, engine::Vec2 direction, std::vector<engine::InputEvent>& out);
  int FingerFor(SDL_FingerID id, bool create);

  float windowW_ = 540, windowH_ = 960, drawableW_ = 540, drawableH_ = 960;
  bool mouseDown_ = false;
  engine::Vec2 mousePosition_{0, 0};
  std::map<SDL_FingerID, int> fingers_;
  std::map<int, engine::Vec2> fingerPositions_;
  // Held directions: up, down, left, right (keys and arrows count once each).
  std::uint8_t held_[4] = {0, 0, 0, 0};
  engine::Vec2 stick_{0, 0};
  Virtual keys_, stickFinger_;
};

}  // namespace client
