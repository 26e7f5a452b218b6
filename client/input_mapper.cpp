/*
 * Translates SDL events into engine input events whose positions are drawable pixels with y
 * growing upwards. Map handles one event: mouse and touch are passed on at once, while direction
 * keys and the stick only change held_ and stick_. Update then turns that state into two virtual
 * fingers that press at the screen centre and drag towards the wanted direction, so it belongs
 * after the Map calls of a frame. SetViewport supplies the sizes behind the positions, and
 * ReleaseAll cancels whatever is down and forgets the held state.
 */
#include "client/input_mapper.hpp"

#include <algorithm>
#include <cmath>

namespace client {
using engine::InputEvent;
using engine::Vec2;

namespace {
// The values index held_.
enum Dir { kUp = 0, kDown = 1, kLeft = 2, kRight = 3 };

// Bits: 1 for the letter key, 2 for the arrow, so holding both and lifting one keeps moving.
int DirectionOf(SDL_Scancode code, int& bit) {
  switch (code) {
    case SDL_SCANCODE_W: bit = 1; return kUp;
    case SDL_SCANCODE_S: bit = 1; return kDown;
    case SDL_SCANCODE_A: bit = 1; return kLeft;
    case SDL_SCANCODE_D: bit = 1; return kRight;
    case SDL_SCANCODE_UP: bit = 2; return kUp;
    case SDL_SCANCODE_DOWN: bit = 2; return kDown;
    case SDL_SCANCODE_LEFT: bit = 2; return kLeft;
    case SDL_SCANCODE_RIGHT: bit = 2; return kRight;
    default: return -1;
  }
}

InputEvent Event(InputEvent::Kind kind, int finger, Vec2 p) {
  InputEvent e;
  e.kind = kind;
  e.fingerId = finger;
  e.position = p;
  return e;
}
}  // namespace

// The lower bound of 1 keeps FromWindow from dividing by zero when a size is reported as 0.
void InputMapper::SetViewport(int windowWidth, int windowHeight, int drawableWidth, int drawableHeight) {
  windowW_ = static_cast<float>(std::max(windowWidth, 1));
  windowH_ = static_cast<float>(std::max(windowHeight, 1));
  drawableW_ = static_cast<float>(std::max(drawableWidth, 1));
  drawableH_ = static_cast<float>(std::max(drawableHeight, 1));
}

// Scales to drawable pixels and flips y: in an 800x600 window with a 1600x1200 drawable, (200,
// 150) becomes (400, 900).
Vec2 InputMapper::FromWindow(float x, float y) const {
  return Vec2(x * drawableW_ / windowW_, (windowH_ - y) * drawableH_ / windowH_);
}

Vec2 InputMapper::FromNormalized(float x, float y) const {
  return Vec2(std::clamp(x, 0.0f, 1.0f) * drawableW_, (1.0f - std::clamp(y, 0.0f, 1.0f)) * drawableH_);
}

Vec2 InputMapper::Centre() const { return Vec2(drawableW_ * 0.5f, drawableH_ * 0.5f); }

// 12% of the shorter side but at least 60 pixels: 129.6 at 1920x1080, and 60 when that side is
// under 500.
float InputMapper::VirtualReach() const { return std::max(60.0f, 0.12f * std::min(drawableW_, drawableH_)); }

// Opposite keys cancel out, and a diagonal is scaled to length 1 (0.71 on each axis), so it pulls
// no further than a straight direction.
Vec2 InputMapper::KeyDirection() const {
  Vec2 d(static_cast<float>((held_[kRight] ? 1 : 0) - (held_[kLeft] ? 1 : 0)),
         static_cast<float>((held_[kUp] ? 1 : 0) - (held_[kDown] ? 1 : 0)));
  float len = glm::length(d);
  return len > 0 ? d / len : Vec2(0);
}

Vec2 InputMapper::StickDirection() const {
  float len = glm::length(stick_);
  if (len <= kStickDeadZone) return Vec2(0);
  // Past the dead zone the stick's travel is used from zero, so small tilts steer gently.
  float scaled = std::min((len - kStickDeadZone) / (1.0f - kStickDeadZone), 1.0f);
  // A tilt into the corner can be longer than 1, which the cap on scaled absorbs. If the dead zone
  // were 0.2, a tilt of 0.6 would give (0.6 - 0.2) / 0.8 = 0.5.
  return stick_ / len * scaled;
}

// Without create an unknown touch gives -1, so motion and lifts of a touch that ReleaseAll has
// cancelled are dropped. A new number counts as taken only once Map stores its position.
int InputMapper::FingerFor(SDL_FingerID id, bool create) {
  auto it = fingers_.find(id);
  if (it != fingers_.end()) return it->second;
  if (!create) return -1;
  int finger = kFirstTouchFinger;
  // Lowest id not in use; the search ends below the virtual fingers' ids.
  while (finger < kKeysFinger - 1 && fingerPositions_.count(finger)) ++finger;
  fingers_[id] = finger;
  return finger;
}

void InputMapper::Map(const SDL_Event& e, std::vector<InputEvent>& out) {
  switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
      // SDL can also report touches as mouse events; dropping those keeps a touch from arriving
      // twice.
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
      mousePosition_ = FromWindow(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
      if (!mouseDown_) out.push_back(Event(InputEvent::Kind::Down, kMouseFinger, mousePosition_));
      mouseDown_ = true;
      break;
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID) break;
      mousePosition_ = FromWindow(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
      out.push_back(Event(mouseDown_ ? InputEvent::Kind::Move : InputEvent::Kind::Hover, kMouseFinger, mousePosition_));
      break;
    case SDL_MOUSEWHEEL: {
      if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
      const float flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
      // The scroll is placed at the last known mouse position.
      InputEvent wheel = Event(InputEvent::Kind::Scroll, kMouseFinger, mousePosition_);
      wheel.delta = Vec2(static_cast<float>(e.wheel.x), static_cast<float>(e.wheel.y)) * flip;
      out.push_back(wheel);
      break;
    }
    case SDL_MOUSEBUTTONUP:
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || !mouseDown_) break;
      mousePosition_ = FromWindow(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
      out.push_back(Event(InputEvent::Kind::Up, kMouseFinger, mousePosition_));
      mouseDown_ = false;
      break;
    case SDL_FINGERDOWN: {
      int finger = FingerFor(e.tfinger.fingerId, true);
      Vec2 p = FromNormalized(e.tfinger.x, e.tfinger.y);
      fingerPositions_[finger] = p;
      out.push_back(Event(InputEvent::Kind::Down, finger, p));
      break;
    }
    case SDL_FINGERMOTION: {
      int finger = FingerFor(e.tfinger.fingerId, false);
      if (finger < 0) break;
      Vec2 p = FromNormalized(e.tfinger.x, e.tfinger.y);
      fingerPositions_[finger] = p;
      out.push_back(Event(InputEvent::Kind::Move, finger, p));
      break;
    }
    case SDL_FINGERUP: {
      int finger = FingerFor(e.tfinger.fingerId, false);
      if (finger < 0) break;
      out.push_back(Event(InputEvent::Kind::Up, finger, FromNormalized(e.tfinger.x, e.tfinger.y)));
      // Both entries go, which frees the number for a later touch.
      fingers_.erase(e.tfinger.fingerId);
      fingerPositions_.erase(finger);
      break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      bool down = e.type == SDL_KEYDOWN;
      // Repeats carry no new state, and would send Back again and again while Escape is held.
      if (down && e.key.repeat) break;
      if (e.key.keysym.scancode == SDL_SCANCODE_ESCAPE || e.key.keysym.scancode == SDL_SCANCODE_AC_BACK) {
        if (down) out.push_back(Event(InputEvent::Kind::Back, 0, Vec2(0)));
        break;
      }
      int bit = 0;
      int dir = DirectionOf(e.key.keysym.scancode, bit);
      if (dir < 0) break;
      if (down) held_[dir] = static_cast<std::uint8_t>(held_[dir] | bit);
      else held_[dir] = static_cast<std::uint8_t>(held_[dir] & ~bit);
      break;
    }
    case SDL_CONTROLLERAXISMOTION: {
      // The axis reaches -32768, slightly beyond -1 after the division.
      float v = std::clamp(static_cast<float>(e.caxis.value) / 32767.0f, -1.0f, 1.0f);
      if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) stick_.x = v;
      if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) stick_.y = -v;  // the stick's y grows downwards
      break;
    }
    case SDL_CONTROLLERBUTTONDOWN:
      if (e.cbutton.button == SDL_CONTROLLER_BUTTON_B || e.cbutton.button == SDL_CONTROLLER_BUTTON_BACK)
        out.push_back(Event(InputEvent::Kind::Back, 0, Vec2(0)));
      break;
    case SDL_CONTROLLERDEVICEREMOVED:
      // A stick tilted when unplugged would otherwise keep its virtual finger dragging.
      stick_ = Vec2(0);
      break;
    default:
      break;
  }
}

// Takes one step per call: press at the centre, move to the target on later calls, lift once the
// direction is zero. Both direction methods return an exact zero at rest, so the plain comparison
// is enough.
void InputMapper::Drive(Virtual& v, int finger, Vec2 direction, std::vector<InputEvent>& out) {
  if (direction == Vec2(0)) {
    if (v.down) out.push_back(Event(InputEvent::Kind::Up, finger, v.position));
    v = Virtual{};
    return;
  }
  if (!v.down) {
    v.down = true;
    v.pressSent = true;
    v.position = Centre();
    out.push_back(Event(InputEvent::Kind::Down, finger, v.position));
    return;
  }
  // Pushing fully right at 1920x1080 aims for (1089.6, 540). An unchanged target sends nothing.
  Vec2 target = Centre() + direction * VirtualReach();
  if (target != v.position) {
    v.position = target;
    out.push_back(Event(InputEvent::Kind::Move, finger, target));
  }
}

void InputMapper::Update(std::vector<InputEvent>& out) {
  Drive(keys_, kKeysFinger, KeyDirection(), out);
  Drive(stickFinger_, kStickFinger, StickDirection(), out);
}

// Direction keys still held afterwards count as up until pressed again, because held_ is cleared
// and key repeats are ignored.
void InputMapper::ReleaseAll(std::vector<InputEvent>& out) {
  if (mouseDown_) out.push_back(Event(InputEvent::Kind::Cancel, kMouseFinger, mousePosition_));
  mouseDown_ = false;
  for (auto& [finger, p] : fingerPositions_) out.push_back(Event(InputEvent::Kind::Cancel, finger, p));
  fingers_.clear();
  fingerPositions_.clear();
  if (keys_.down) out.push_back(Event(InputEvent::Kind::Cancel, kKeysFinger, keys_.position));
  if (stickFinger_.down) out.push_back(Event(InputEvent::Kind::Cancel, kStickFinger, stickFinger_.position));
  // Reset only after the Cancel events, which need the last positions.
  keys_ = Virtual{};
  stickFinger_ = Virtual{};
  std::fill(std::begin(held_), std::end(held_), 0);
  stick_ = Vec2(0);
}

}  // namespace client
