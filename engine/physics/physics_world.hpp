#pragma once
namespace engine {
class Scene;
// Zone and contact solver: run after every physics step's callbacks.
class PhysicsWorld {
 public:
  void Step(Scene& scene);
};
}  // namespace engine
