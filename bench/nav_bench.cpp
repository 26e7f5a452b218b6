/*
 * Times navigation on a synthetic park: a full mesh build, a walking crowd, and an obstacle that
 * is switched on and off. BuildPark fills the scene with colliders; the first benchmark then calls
 * Rebuild itself, while the other two call FinishSceneSetup before adding agents or the obstacle.
 * Each benchmark has its own App, so no scene is shared between them.
 */
#include <benchmark/benchmark.h>

#include "engine/engine.hpp"
#include "engine/nav/nav_agent.hpp"
#include "engine/nav/nav_obstacle.hpp"
#include "engine/nav/nav_world.hpp"

using namespace engine;

namespace {

// A 40 x 60 park floor with 30 station-sized obstacles on a grid.
void BuildPark(Scene& scene) {
  SceneObject* floor = scene.CreateObject("Floor");
  floor->transform().SetPosition(Vec3(0, -0.1f, 0));
  auto* bc = floor->AddComponent<BoxCollider>();
  // The box is 0.2 thick and centred at y = -0.1, which puts its top at y = 0, the height used for
  // agents and destinations.
  bc->size = Vec3(40, 0.2f, 60);
  bc->navWalkable = true;
  for (int i = 0; i < 30; ++i) {
    SceneObject* o = scene.CreateObject("Station");
    // Five columns by six rows: i = 7 stands at x = -15 + 2 * 7.5 = 0 and z = -25 + 10 = -15,
    // turned by 119 % 90 = 29.
    float x = -15.0f + static_cast<float>(i % 5) * 7.5f;
    float z = -25.0f + static_cast<float>(i / 5) * 10.0f;
    o->transform().SetPosition(Vec3(x, 1, z));
    o->transform().SetEulerAngles(Vec3(0, static_cast<float>(i * 17 % 90), 0));
    auto* wall = o->AddComponent<BoxCollider>();
    wall->size = Vec3(2.5f, 2, 1.5f + static_cast<float>(i % 3));
    wall->navObstacle = true;
  }
}

void BM_NavBuildFloor40x60With30Obstacles(benchmark::State& state) {
  Log::SetConsoleLevel(LogLevel::Error);
  App app;
  BuildPark(app.scene());
  for (auto _ : state) {
    app.nav().Rebuild(app.scene());
    benchmark::DoNotOptimize(app.nav().HasMesh());
  }
  state.counters["triangles"] = static_cast<double>(app.nav().Triangulation().indices.size() / 3);
}
BENCHMARK(BM_NavBuildFloor40x60With30Obstacles)->Unit(benchmark::kMillisecond);

// One frame of the crowd: 60 agents walking back and forth across the park between stations.
void BM_NavCrowdFrame60Agents(benchmark::State& state) {
  Log::SetConsoleLevel(LogLevel::Error);
  App app;
  Scene& scene = app.scene();
  BuildPark(scene);
  app.FinishSceneSetup();
  std::vector<NavAgent*> agents;
  std::vector<Vec3> ends;
  for (int i = 0; i < 60; ++i) {
    auto* a = scene.CreateObject("Visitor")->AddComponent<NavAgent>();
    // Ten agents to a row, each bound for its start mirrored through the origin: i = 13 goes from
    // (-6, 0, -27.1) to (6, 0, 27.1).
    float x = -18.0f + static_cast<float>(i % 10) * 4.0f;
    a->Warp(Vec3(x, 0, -28.0f + static_cast<float>(i / 10) * 0.9f));
    ends.push_back(Vec3(-x, 0, 28.0f - static_cast<float>(i / 10) * 0.9f));
    a->SetDestination(ends.back());
    agents.push_back(a);
  }
  NavWorld& nav = app.nav();
  const float dt = 1.0f / 60.0f;
  for (int i = 0; i < 120; ++i) nav.Tick(scene, dt);  // everyone under way
  for (auto _ : state) {
    nav.Tick(scene, dt);
    for (std::size_t i = 0; i < agents.size(); ++i)
      if (glm::distance(agents[i]->transform()->position(), ends[i]) < 1.0f) {
        // The next goal is the opposite point, so the crowd keeps walking however many iterations
        // run.
        ends[i] = Vec3(-ends[i].x, 0, -ends[i].z);
        agents[i]->SetDestination(ends[i]);
      }
  }
}
BENCHMARK(BM_NavCrowdFrame60Agents)->Unit(benchmark::kMicrosecond);

// A station body appearing and going again: the tiles under it are rebuilt each time.
void BM_NavObstacleAppearsAndGoes(benchmark::State& state) {
  Log::SetConsoleLevel(LogLevel::Error);
  App app;
  Scene& scene = app.scene();
  BuildPark(scene);
  app.FinishSceneSetup();
  SceneObject* body = scene.CreateObject("Body");
  body->transform().SetPosition(Vec3(3, 0, 4));
  body->AddComponent<NavObstacle>()->size = Vec3(3, 2, 3);
  Vec3 out;
  for (auto _ : state) {
    // Iterations alternate between body present and absent, so the figure averages both; no Tick
    // runs here, and the query at the body's centre is the loop's only direct call to nav.
    body->SetActive(!body->activeSelf());
    benchmark::DoNotOptimize(app.nav().SamplePosition(Vec3(3, 0, 4), 0.1f, out));
  }
}
BENCHMARK(BM_NavObstacleAppearsAndGoes)->Unit(benchmark::kMicrosecond);

}  // namespace
