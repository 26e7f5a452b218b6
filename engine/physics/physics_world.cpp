#include "engine/physics/physics_world.hpp"
namespace engine {
void PhysicsWorld::Step(Scene&) {}
}  // namespace engine
