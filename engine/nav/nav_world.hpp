#pragma once
namespace engine {
class Scene;
// Navigation: the mesh built at scene load and the crowd of agents moved each frame.
class NavWorld {
 public:
  void OnSceneLoaded(Scene& scene);
  void OnSceneUnloading(Scene& scene);
  void Tick(Scene& scene, float dt);
};
}  // namespace engine
