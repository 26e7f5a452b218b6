#include "engine/nav/nav_world.hpp"
namespace engine {
void NavWorld::OnSceneLoaded(Scene&) {}
void NavWorld::OnSceneUnloading(Scene&) {}
void NavWorld::Tick(Scene&, float) {}
}  // namespace engine
