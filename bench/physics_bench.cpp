// Zone solver cost per physics step on a park-like layout: a floor, trigger zones and solid
// station bodies standing still, and characters (capsule bodies) walking circles through them.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "engine/engine.hpp"
#include "engine/physics/physics_world.hpp"

namespace {

class ZoneTally : public engine::Component {
  JP_COMPONENT(ZoneTally)
 public:
  // All four callbacks add to this one count, so a single zone pair can raise it on step after
  // step while it lasts.
  long events = 0;
  void OnZoneEnter(engine::Collider&) override { ++events; }
  void OnZoneStay(engine::Collider&) override { ++events; }
  void OnZoneExit(engine::Collider&) override { ++events; }
  void OnContact(engine::Collider&) override { ++events; }
};

struct Walker {
  engine::Transform* transform;
  engine::Vec3 center;
  // `speed` runs along the circle in metres per second, and dividing it by `radius` gives the
  // turning rate: 4 m/s on a 10 m circle is 0.4 radians per second. `phase` is the starting angle
  // in radians.
  float radius, phase, speed;
};

void BM_ZoneSolverStep(benchmark::State& state) {
  using namespace engine;
  const int total = static_cast<int>(state.range(0));
  const int moving = static_cast<int>(state.range(1));
  const float side = static_cast<float>(state.range(2));  // the park is side x side metres

  App app;
  Scene& scene = app.scene();
  // The fixed seed repeats the same layout from run to run, so timings can be compared.
  std::mt19937 rng(12345);
  std::uniform_real_distribution<float> across(-side * 0.5f, side * 0.5f);

  SceneObject* floor = scene.CreateObject("Floor");
  // The box is 0.2 thick and centred at -0.1, which puts its top at y = 0, where the walkers'
  // capsules end.
  floor->transform().SetPosition(Vec3(0, -0.1f, 0));
  floor->AddComponent<BoxCollider>()->size = Vec3(side, 0.2f, side);
  std::vector<ZoneTally*> tallies;
  // One collider of the total is the floor: 500 with 100 moving leaves 399 standing still.
  const int fixed = total - moving - 1;
  for (int i = 0; i < fixed; ++i) {
    SceneObject* o = scene.CreateObject("Static");
    o->transform().SetPosition(Vec3(across(rng), 0.5f, across(rng)));
    o->transform().SetEulerAngles(Vec3(0, static_cast<float>(i * 37 % 360), 0));
    // Of four consecutive objects, remainders 0 and 2 become box zones, 1 a sphere zone and 3 a
    // solid body, so a quarter of them block and the rest only trigger.
    if (i % 4 == 3) {
      o->AddComponent<BoxCollider>()->size = Vec3(2, 2, 2);  // a station body
    } else if (i % 2 == 0) {
      auto* zone = o->AddComponent<BoxCollider>();
      zone->isTrigger = true;
      zone->size = Vec3(3, 1, 3);
    } else {
      auto* zone = o->AddComponent<SphereCollider>();
      zone->isTrigger = true;
      zone->radius = 1.5f;
    }
    tallies.push_back(o->AddComponent<ZoneTally>());
  }
  std::vector<Walker> walkers;
  std::uniform_real_distribution<float> unit(0, 1);
  for (int i = 0; i < moving; ++i) {
    SceneObject* o = scene.CreateObject("Walker");
    o->AddComponent<Body>();
    auto* capsule = o->AddComponent<CapsuleCollider>();
    capsule->radius = 0.4f;
    capsule->height = 1.8f;
    capsule->center = Vec3(0, 0.9f, 0);
    tallies.push_back(o->AddComponent<ZoneTally>());
    // The radius is 2 to 10 percent of the park side, so 4 to 20 metres on a side of 200.
    walkers.push_back({&o->transform(), Vec3(across(rng), 0, across(rng)), side * (0.02f + 0.08f * unit(rng)),
                       6.28f * unit(rng), 3 + 2 * unit(rng)});
  }
  app.RunFrames(2);  // wake and start everything

  PhysicsWorld& world = app.physics();
  const float h = Time::fixedDeltaTime();
  float t = 0;
  for (auto _ : state) {
    t += h;
    for (const Walker& w : walkers) {
      // The angle comes from simulated time, which grows by one fixed step per iteration, so the
      // paths don't depend on how fast the machine runs.
      float angle = w.phase + w.speed * t / w.radius;
      w.transform->SetPosition(w.center + Vec3(std::cos(angle), 0, std::sin(angle)) * w.radius);
    }
    // Stepping the world directly, not through a whole frame, keeps the timing to the walkers'
    // moves and the solver.
    world.Step(scene);
  }
  long events = 0;
  for (ZoneTally* z : tallies) events += z->events;
  state.counters["zoneOverlaps"] = static_cast<double>(world.ZoneOverlapCount());
  state.counters["callsPerStep"] = benchmark::Counter(static_cast<double>(events) / static_cast<double>(state.iterations()));
}
// Arguments: colliders, of which moving, park side in metres (200: spread out, 60: crowded).
BENCHMARK(BM_ZoneSolverStep)
    ->Args({500, 100, 200})
    ->Args({500, 100, 60})
    ->Args({1000, 200, 280})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
