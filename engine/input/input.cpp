/*
 * Turns the events of an input source into per-frame touch, pointer, scroll and back state.
 * BeginFrame drops touches that ended, replays the events held over and then the newly polled ones
 * onto touches_, derives the primary pointer and finally lets the UI claim touches. The accessors
 * read that sampled state until the next BeginFrame. An event that would give a finger two edges
 * in one frame waits in carried_.
 */
#include "engine/input/input.hpp"

#include <algorithm>
#include <string>

#include "engine/app/app.hpp"
#include "engine/core/log.hpp"
#include "engine/input/scripted_input_source.hpp"
#include "engine/ui/ui_system.hpp"

namespace engine {

namespace {
// One object with static lifetime, so the accessors can return a reference even when nothing
// matches. Its default phase is Canceled, so IsEnding() is true for it.
const Touch& EmptyTouch() {
  static const Touch empty{};
  return empty;
}
}  // namespace

Input::Input() : ui_(std::make_unique<UiSystem>()) {}
// Defined here because the header only forward-declares UiSystem, and destroying ui_ needs the
// complete type.
Input::~Input() = default;

// Destroys the previous source, so pointers and references to it dangle afterwards. The returned
// pointer does not own the new one.
InputSource* Input::SetSource(std::unique_ptr<InputSource> source) {
  source_ = std::move(source);
  return source_.get();
}

ScriptedInputSource& Input::UseScripted() {
  auto s = std::make_unique<ScriptedInputSource>();
  ScriptedInputSource& ref = *s;
  source_ = std::move(s);
  return ref;
}

Touch* Input::FindTouch(int fingerId) {
  for (Touch& t : touches_)
    if (t.fingerId == fingerId) return &t;
  return nullptr;
}

void Input::BeginFrame(double time) {
  frame_++;
  time_ = time;
  backPressed_ = false;
  scrollDelta_ = Vec2(0);
  hovered_ = false;
  pointerPressed_ = false;
  pointerReleased_ = false;

  // Touches that ended last frame have had their last frame.
  std::erase_if(touches_, [](const Touch& t) { return t.IsEnding(); });
  std::vector<Vec2> frameStart;
  frameStart.reserve(touches_.size());
  for (Touch& t : touches_) {
    t.phase = TouchPhase::Stationary;
    t.deltaPosition = Vec2(0);
    frameStart.push_back(t.position);
  }
  const std::size_t carriedTouches = touches_.size();

  // Held-over events go first, ahead of what the source appends. The swap also leaves carried_
  // empty, ready to collect for the next frame.
  events_.clear();
  events_.swap(carried_);
  if (source_) source_->Poll(frame_, time, events_);

  // A finger whose event had to wait keeps all its later events for the next frame, in order.
  std::vector<int> waiting;
  auto isWaiting = [&](int id) { return std::find(waiting.begin(), waiting.end(), id) != waiting.end(); };
  auto wait = [&](const InputEvent& e) {
    if (!isWaiting(e.fingerId)) waiting.push_back(e.fingerId);
    carried_.push_back(e);
  };

  for (const InputEvent& e : events_) {
    if (e.kind == InputEvent::Kind::Back) {
      backPressed_ = true;
      continue;
    }
    if (e.kind == InputEvent::Kind::Scroll) {
      if (std::isfinite(e.delta.x) && std::isfinite(e.delta.y)) scrollDelta_ += e.delta;
      pointerPosition_ = e.position;
      pointerKnown_ = true;
      continue;
    }
    if (e.kind == InputEvent::Kind::Hover) {
      // pointerHeld_ still has last frame's value here, as UpdatePointer runs after this loop.
      if (!pointerHeld_) {
        pointerPosition_ = e.position;
        pointerKnown_ = true;
        hovered_ = true;
      }
      continue;
    }
    // Keeps each finger's events in order. For Down, Up, Down, Up polled in one frame, the first
    // Up waits and holds back the rest: the touch begins on frame 1, ends on 2, begins again on 3
    // and ends on 4.
    if (isWaiting(e.fingerId)) {
      carried_.push_back(e);
      continue;
    }
    Touch* t = FindTouch(e.fingerId);
    switch (e.kind) {
      case InputEvent::Kind::Down:
        if (!t) {
          Touch n;
          n.fingerId = e.fingerId;
          n.position = n.pressPosition = e.position;
          n.phase = TouchPhase::Began;
          n.synthetic = e.synthetic;
          touches_.push_back(n);
        } else if (t->IsEnding()) {
          wait(e);  // the same finger id goes down again: a new touch, next frame
        } else {
          // A down for a finger that is already down (the source lost its up): keep one touch.
          t->position = e.position;
          if (t->phase != TouchPhase::Began) t->phase = TouchPhase::Moved;
        }
        break;
      case InputEvent::Kind::Move:
        if (t && !t->IsEnding()) {
          t->position = e.position;
          if (t->phase != TouchPhase::Began) t->phase = TouchPhase::Moved;
        }
        break;
      case InputEvent::Kind::Up:
      case InputEvent::Kind::Cancel:
        if (!t || t->IsEnding()) break;
        if (t->phase == TouchPhase::Began) {
          wait(e);  // it began this frame: it ends on the next one
          break;
        }
        if (e.kind == InputEvent::Kind::Up) {
          t->position = e.position;
          t->phase = TouchPhase::Ended;
        } else {
          t->phase = TouchPhase::Canceled;
        }
        break;
      default:
        break;
    }
  }

  // New touches are only appended, so the first carriedTouches entries still match frameStart. The
  // delta spans the whole frame: moves from x 100 to 130 and then 120 give 20, while moves that
  // return to 100 give zero and put the phase back to Stationary.
  for (std::size_t i = 0; i < carriedTouches; ++i) {
    Touch& t = touches_[i];
    t.deltaPosition = t.position - frameStart[i];
    if (t.phase == TouchPhase::Moved && t.deltaPosition == Vec2(0)) t.phase = TouchPhase::Stationary;
  }
  UpdatePointer();

  // UI gets the first claim on what was just sampled (only for the app that owns this input).
  if (App::HasCurrent() && &App::Current().input() == this) ui_->Route(App::Current().scene(), *this);
}

void Input::UpdatePointer() {
  if (hasPointer_) {
    const Touch* t = FindTouch(pointerFinger_);
    // The pointerHeld_ test matters when the same finger id goes down again right after its
    // release: FindTouch succeeds, but that is a new press and has to go through the search below.
    if (!t || !pointerHeld_) {
      hasPointer_ = false;  // released last frame
      pointerHeld_ = false;
    } else {
      pointerPosition_ = t->position;
      // hasPointer_ stays set on the release frame so that PointerClaimedByUi and
      // PointerIsSynthetic can still look up the ending touch.
      if (t->IsEnding()) {
        pointerReleased_ = true;
        pointerHeld_ = false;
      }
      return;
    }
  }
  for (const Touch& t : touches_) {
    if (t.phase != TouchPhase::Began) continue;
    hasPointer_ = true;
    pointerFinger_ = t.fingerId;
    pointerPressed_ = true;
    pointerHeld_ = true;
    pointerPosition_ = t.position;
    pointerKnown_ = true;
    return;
  }
}

const Touch& Input::GetTouch(int index) const {
  if (index < 0 || index >= touchCount()) {
    Log::Warning("Input: touch " + std::to_string(index) + " asked for, " + std::to_string(touchCount()) + " present");
    return EmptyTouch();
  }
  return touches_[static_cast<std::size_t>(index)];
}

int Input::worldTouchCount() const {
  return static_cast<int>(std::count_if(touches_.begin(), touches_.end(), [](const Touch& t) { return !t.claimedByUi; }));
}

const Touch& Input::GetWorldTouch(int index) const {
  int seen = 0;
  for (const Touch& t : touches_) {
    if (t.claimedByUi) continue;
    // The index counts unclaimed touches only; a negative one never matches and ends in the
    // warning.
    if (seen++ == index) return t;
  }
  Log::Warning("Input: world touch " + std::to_string(index) + " asked for, " + std::to_string(worldTouchCount()) +
               " present");
  return EmptyTouch();
}

bool Input::PointerClaimedByUi() const {
  if (!hasPointer_) return false;
  for (const Touch& t : touches_)
    if (t.fingerId == pointerFinger_) return t.claimedByUi;
  return false;
}

bool Input::PointerIsSynthetic() const {
  if (!hasPointer_) return false;
  for (const Touch& t : touches_)
    if (t.fingerId == pointerFinger_) return t.synthetic;
  return false;
}

void Input::ClaimTouch(int fingerId) {
  if (Touch* t = FindTouch(fingerId)) t->claimedByUi = true;
}

}  // namespace engine
