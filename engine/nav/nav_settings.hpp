#pragma once
#include "engine/nav/nav_mesh.hpp"
#include "engine/scene/component.hpp"

namespace engine {

// Placed once in a scene to tune how its walkable mesh is built and how many agents walk it.
// Without one the defaults of NavMeshSettings apply.
class NavSettings : public Component {
  JP_COMPONENT(NavSettings)
 public:
  float agentRadius = 0.5f;
  float agentHeight = 2.0f;
  float maxClimb = 0.4f;
  float maxSlope = 45.0f;
  float cellSize = 0.15f;
  float cellHeight = 0.05f;
  int tileSize = 64;
  int maxAgents = 256;
  int maxObstacles = 4096;

  NavMeshSettings ToMeshSettings() const;

  void Describe(Fields& f) override {
    f("agentRadius", agentRadius);
    f("agentHeight", agentHeight);
    f("maxClimb", maxClimb);
    f("maxSlope", maxSlope);
    f("cellSize", cellSize);
    f("cellHeight", cellHeight);
    f("tileSize", tileSize);
    f("maxAgents", maxAgents);
    f("maxObstacles", maxObstacles);
  }
};

}  // namespace engine
