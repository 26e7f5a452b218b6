#pragma once
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/core/object.hpp"
#include "engine/scene/component.hpp"

namespace engine {
class App;
class ScriptedInputSource;
class SceneObject;
}  // namespace engine

namespace park {

// Plays the park through the same touch input as a person: it drags toward its target along
// the navigation path and lets go to stand still. Deterministic for a seed.
class Autopilot {
 public:
  explicit Autopilot(engine::App& app);
  ~Autopilot();
  // Decides and steers for the coming frame; call before each frame.
  void Tick();
  // What it is doing, for logs and tests.
  const std::string& Goal() const { return goal_; }
  // Lifts the virtual finger, so the character stands still until the next Tick.
  void LetGo();

 private:
  struct Target {
    engine::Ref<engine::SceneObject> object;
    engine::Vec3 point{0};
    float arriveRadius = 0.6f;
    float standSeconds = 0;  // how long to stand once there (0: leave at once)
    bool isPad = false;
    std::string why;
  };
  bool Decide(Target& out);
  void SteerTowards(const engine::Vec3& world);
  engine::Vec3 PlayerPosition() const;
  // Claims rewards and quests and closes popups the way a player taps them; true while a tap is
  // under way (the character stands still meanwhile).
  bool TendPopups(double now);
  // False for a while after the walkable path to the object turned out not to reach it (an area
  // still closed, say).
  bool Reachable(engine::SceneObject* obj) const;
  bool CheckPath(engine::SceneObject* obj, const engine::Vec3& point, float tolerance);
  // The scene's components of one kind, active or not, looked up afresh every few seconds:
  // scanning the whole scene at every decision costs more than the rest of the frame.
  template <class T>
  std::vector<T*> All();

  engine::App& app_;
  engine::ScriptedInputSource* input_ = nullptr;
  engine::Ref<engine::SceneObject> player_;
  Target target_;
  bool hasTarget_ = false;
  bool fingerDown_ = false;
  engine::Vec2 anchor_{0};
  double standUntil_ = -1;
  double decideAt_ = 0;
  double stuckSince_ = -1;
  engine::Vec3 lastPos_{0};
  std::string goal_ = "start";
  bool tapDown_ = false;
  double popupsCheckAt_ = 0;
  double questsCheckAt_ = 0;
  // Buttons already tapped while popups stay open: each is tapped once, so one that does
  // nothing cannot hold the player forever.
  std::vector<engine::Ref<engine::SceneObject>> tapped_;
  struct Unreachable {
    engine::Ref<engine::SceneObject> object;
    double until = 0;
  };
  std::vector<Unreachable> unreachable_;
  struct Scan {
    double at = -1;
    std::vector<engine::Ref<engine::Component>> found;
  };
  std::unordered_map<std::type_index, Scan> scans_;
  std::vector<engine::Vec3> corners_;
  engine::Vec3 pathGoal_{0};
  double pathAt_ = -1;
  bool trace_ = false;  // JP_AUTOPILOT_TRACE=1 prints what it does twice a second
};

// Plays with the autopilot, a frame at a time, until the tutorial shows `step` (0 is the first;
// past the last step: until it is completed), then lets go: true. False when that did not
// happen within `maxFrames` frames, or the scene has no tutorial.
bool PlayUntilTutorialStep(engine::App& app, Autopilot& pilot, int step, int maxFrames);
// Plays with the autopilot until the game clock reads `seconds` or `maxFrames` frames have run,
// then lets go: true when the clock got there.
bool PlayUntilGameTime(engine::App& app, Autopilot& pilot, double seconds, int maxFrames);

}  // namespace park
