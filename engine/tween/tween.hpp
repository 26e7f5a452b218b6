#pragma once
namespace engine {
// Advances every running tween once per frame, in the order they started.
class TweenManager {
 public:
  void Tick(double dt);
};
}  // namespace engine
