#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <tuple>

#include "engine/engine.hpp"
#include "engine/physics/physics_settings.hpp"
#include "engine/physics/physics_world.hpp"

using namespace engine;

namespace {

// Counts the zone and contact calls its object gets; `step` is the physics step of the last one.
class ZoneProbe : public Component {
  JP_COMPONENT(ZoneProbe)
 public:
  int enters = 0, stays = 0, exits = 0, contacts = 0;
  std::uint64_t enterStep = 0;
  std::vector<std::string> log;
  std::function<void(ZoneProbe&, Collider&)> onEnter;

  void OnZoneEnter(Collider& o) override {
    ++enters;
    enterStep = App::Current().physics().StepCount();
    log.push_back("enter " + o.sceneObject()->name);
    if (onEnter) onEnter(*this, o);
  }
  void OnZoneStay(Collider& o) override {
    ++stays;
    log.push_back("stay " + o.sceneObject()->name);
  }
  void OnZoneExit(Collider& o) override {
    ++exits;
    log.push_back("exit " + o.sceneObject()->name);
  }
  void OnContact(Collider& o) override {
    ++contacts;
    log.push_back("contact " + o.sceneObject()->name);
  }
};

struct PhysicsTest : ::testing::Test {
  App app;
  Scene& scene = app.scene();
  PhysicsWorld& world = app.physics();

  // Runs frames until `n` more physics steps have run.
  void Steps(int n) {
    std::uint64_t target = world.StepCount() + static_cast<std::uint64_t>(n);
    ASSERT_TRUE(app.RunUntil(10 * n + 10, [&] { return world.StepCount() >= target; }));
  }
  SceneObject* Zone(const std::string& name, Vec3 pos, Vec3 size = Vec3(2)) {
    SceneObject* o = scene.CreateObject(name);
    o->transform().SetPosition(pos);
    auto* box = o->AddComponent<BoxCollider>();
    box->isTrigger = true;
    box->size = size;
    o->AddComponent<ZoneProbe>();
    return o;
  }
  SceneObject* Mover(const std::string& name, Vec3 pos, bool trigger = false) {
    SceneObject* o = scene.CreateObject(name);
    o->transform().SetPosition(pos);
    o->AddComponent<Body>();
    auto* sphere = o->AddComponent<SphereCollider>();
    sphere->radius = 0.5f;
    sphere->isTrigger = trigger;
    o->AddComponent<ZoneProbe>();
    return o;
  }
  static ZoneProbe& Probe(SceneObject* o) { return *o->GetComponent<ZoneProbe>(); }
};

TEST_F(PhysicsTest, EnterStayExitCountsOverSteps) {
  SceneObject* zone = Zone("Zone", Vec3(0));
  SceneObject* mover = Mover("Mover", Vec3(10, 0, 0));
  Steps(2);
  EXPECT_EQ(Probe(zone).enters, 0);

  mover->transform().SetPosition(Vec3(1.4f, 0, 0));  // sphere reaches into the box
  Steps(3);
  for (SceneObject* side : {zone, mover}) {
    EXPECT_EQ(Probe(side).enters, 1);
    EXPECT_EQ(Probe(side).stays, 3);  // the entering step stays too
    EXPECT_EQ(Probe(side).exits, 0);
  }
  EXPECT_EQ(Probe(zone).log.front(), "enter Mover");
  EXPECT_EQ(Probe(mover).log.front(), "enter Zone");

  mover->transform().SetPosition(Vec3(1.6f, 0, 0));  // just clear of the edge
  Steps(3);
  for (SceneObject* side : {zone, mover}) {
    EXPECT_EQ(Probe(side).stays, 3);
    EXPECT_EQ(Probe(side).exits, 1);
  }
  EXPECT_EQ(Probe(zone).log.back(), "exit Mover");
}

TEST_F(PhysicsTest, BodyWithTwoCollidersCountsOncePerZone) {
  SceneObject* zone = Zone("Zone", Vec3(0), Vec3(4));
  SceneObject* mover = Mover("Mover", Vec3(0));
  SceneObject* part = scene.CreateObject("Part", &mover->transform());
  part->AddComponent<BoxCollider>();  // belongs to the parent's body
  Steps(4);
  EXPECT_EQ(Probe(zone).enters, 1);
  EXPECT_EQ(Probe(zone).stays, 4);
  EXPECT_EQ(Probe(mover).stays, 4);

  // The body stays inside through its second collider: no exit, still one stay per step.
  mover->GetComponent<SphereCollider>()->center = Vec3(20, 0, 0);
  Steps(2);
  EXPECT_EQ(Probe(zone).exits, 0);
  EXPECT_EQ(Probe(zone).stays, 6);
  EXPECT_EQ(Probe(zone).log.back(), "stay Part");

  part->transform().SetLocalPosition(Vec3(20, 0, 0));
  Steps(2);
  EXPECT_EQ(Probe(zone).exits, 1);
  EXPECT_EQ(Probe(zone).stays, 6);
}

// Each way a side can stop taking part ends the overlap at once, with one exit for the side that
// is still there, and nothing more afterwards.
TEST_F(PhysicsTest, SideThatGoesAwayEndsOverlapAtOnce) {
  struct Case {
    const char* name;
    std::function<void(Scene&, SceneObject* zone, SceneObject* mover)> act;
    bool zoneGetsExit, moverGetsExit;
  };
  const Case cases[] = {
      {"destroy mover", [](Scene& s, SceneObject*, SceneObject* m) { s.Destroy(m); }, true, false},
      {"deactivate mover", [](Scene&, SceneObject*, SceneObject* m) { m->SetActive(false); }, true, false},
      {"destroy zone", [](Scene& s, SceneObject* z, SceneObject*) { s.Destroy(z); }, false, true},
      {"disable zone collider", [](Scene&, SceneObject* z, SceneObject*) { z->GetComponent<BoxCollider>()->SetEnabled(false); },
       true, true},
      {"destroy mover body", [](Scene& s, SceneObject*, SceneObject* m) { s.Destroy(m->GetComponent<Body>()); }, true,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Ref<SceneObject> zone = Zone("Zone", Vec3(0));
    Ref<SceneObject> mover = Mover("Mover", Vec3(0));
    // Probes of a destroyed side read null once their memory goes at the end of the frame.
    Ref<ZoneProbe> zp = &Probe(zone.Get()), mp = &Probe(mover.Get());
    Steps(2);
    ASSERT_EQ(zp->enters, 1);
    c.act(scene, zone.Get(), mover.Get());
    EXPECT_EQ(zp.Raw()->exits, c.zoneGetsExit ? 1 : 0);
    EXPECT_EQ(mp.Raw()->exits, c.moverGetsExit ? 1 : 0);
    int zoneStays = zp.Raw()->stays, moverStays = mp.Raw()->stays;
    Steps(2);
    for (auto [probe, exits, stays] : {std::tuple{zp, c.zoneGetsExit, zoneStays}, std::tuple{mp, c.moverGetsExit, moverStays}})
      if (probe) {
        EXPECT_EQ(probe->exits, exits ? 1 : 0);
        EXPECT_EQ(probe->stays, stays);
      }
    EXPECT_EQ(world.ZoneOverlapCount(), 0u);
    scene.Destroy(zone.Get());
    scene.Destroy(mover.Get());
    app.Frame();
  }
}

// Switched off and on again between two steps, the same pairs meet as before the break: what
// ended gets its exit at once and begins again at the next step, what went on is not cut.
TEST_F(PhysicsTest, OverlapEndedBetweenStepsBeginsAgainWhenTheSamePairsMeet) {
  struct Case {
    const char* name;
    std::function<void(SceneObject* zone, SceneObject* mover, SceneObject* part)> offAndOn;
    int exits;  // the zone's, from the break
  };
  const Case cases[] = {
      {"zone collider", [](SceneObject* z, SceneObject*, SceneObject*) {
         z->GetComponent<BoxCollider>()->SetEnabled(false), z->GetComponent<BoxCollider>()->SetEnabled(true);
       }, 1},
      {"mover body", [](SceneObject*, SceneObject* m, SceneObject*) {
         m->GetComponent<Body>()->SetEnabled(false), m->GetComponent<Body>()->SetEnabled(true);
       }, 1},
      {"mover object", [](SceneObject*, SceneObject* m, SceneObject*) { m->SetActive(false), m->SetActive(true); }, 1},
      {"one of the body's two colliders", [](SceneObject*, SceneObject*, SceneObject* p) {
         p->GetComponent<BoxCollider>()->SetEnabled(false), p->GetComponent<BoxCollider>()->SetEnabled(true);
       }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SceneObject* zone = Zone("Zone", Vec3(0), Vec3(4));
    SceneObject* mover = Mover("Mover", Vec3(0));
    SceneObject* part = scene.CreateObject("Part", &mover->transform());
    part->AddComponent<BoxCollider>();
    Steps(3);  // long enough for the overlap to be found the same way again
    ASSERT_EQ(Probe(zone).enters, 1);
    c.offAndOn(zone, mover, part);
    EXPECT_EQ(Probe(zone).exits, c.exits);
    const int stays = Probe(zone).stays;
    Steps(2);
    EXPECT_EQ(Probe(zone).enters, 1 + c.exits);
    EXPECT_EQ(Probe(zone).stays, stays + 2);
    EXPECT_EQ(Probe(zone).exits, c.exits);
    EXPECT_EQ(world.ZoneOverlapCount(), 1u);
    // Moving out is still seen, though the pair met the same way for steps.
    mover->transform().SetPosition(Vec3(30, 0, 0));
    Steps(1);
    EXPECT_EQ(Probe(zone).exits, c.exits + 1);
    scene.Destroy(zone);
    scene.Destroy(mover);
    app.Frame();
  }
}

// A zone that stands still keeps what it was found to be only while nothing of it changes: each
// change to its own fields or pose is seen at the next step, both ways.
TEST_F(PhysicsTest, StandingZoneMeetsWhatItReachesAfterAnyChange) {
  struct Case {
    const char* name;
    std::function<void(SceneObject* zone)> reach, back;
  };
  const auto box = [](SceneObject* z) { return z->GetComponent<BoxCollider>(); };
  const Case cases[] = {
      {"size", [&](SceneObject* z) { box(z)->size = Vec3(6, 2, 2); }, [&](SceneObject* z) { box(z)->size = Vec3(2); }},
      {"centre", [&](SceneObject* z) { box(z)->center = Vec3(2, 0, 0); }, [&](SceneObject* z) { box(z)->center = Vec3(0); }},
      {"position", [](SceneObject* z) { z->transform().SetPosition(Vec3(1, 0, 0)); },
       [](SceneObject* z) { z->transform().SetPosition(Vec3(0)); }},
      {"scale", [](SceneObject* z) { z->transform().SetLocalScale(Vec3(3, 1, 1)); },
       [](SceneObject* z) { z->transform().SetLocalScale(Vec3(1)); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SceneObject* zone = Zone("Zone", Vec3(0));
    SceneObject* mover = Mover("Mover", Vec3(2.5f, 0, 0));  // just out of reach, and it stays there
    Steps(3);
    ASSERT_EQ(Probe(zone).enters, 0);
    c.reach(zone);
    Steps(2);
    EXPECT_EQ(Probe(zone).log, (std::vector<std::string>{"enter Mover", "stay Mover", "stay Mover"}));
    c.back(zone);
    Steps(2);
    EXPECT_EQ(Probe(zone).exits, 1);
    EXPECT_EQ(Probe(zone).stays, 2);
    scene.Destroy(zone);
    scene.Destroy(mover);
    app.Frame();
  }
}

// A collider belongs to the body above it wherever it is moved in the hierarchy.
TEST_F(PhysicsTest, ColliderMovedUnderABodyTakesItsSide) {
  SceneObject* zone = Zone("Zone", Vec3(0));
  SceneObject* mover = Mover("Mover", Vec3(10, 0, 0));  // its own sphere is far from the zone
  SceneObject* part = scene.CreateObject("Part");
  part->AddComponent<BoxCollider>();  // inside the zone, but two colliders without a body never meet
  Steps(2);
  EXPECT_EQ(Probe(zone).enters, 0);
  part->transform().SetParent(&mover->transform());  // keeps its place in the world
  Steps(2);
  EXPECT_EQ(Probe(zone).log, (std::vector<std::string>{"enter Part", "stay Part", "stay Part"}));
  EXPECT_EQ(Probe(mover).log, (std::vector<std::string>{"enter Zone", "stay Zone", "stay Zone"}));
  part->transform().SetParent(nullptr);
  Steps(2);
  EXPECT_EQ(Probe(zone).exits, 1);
  EXPECT_EQ(Probe(zone).stays, 2);
  EXPECT_EQ(Probe(mover).exits, 1);
}

TEST_F(PhysicsTest, ReactivatedBodyEntersAgain) {
  SceneObject* zone = Zone("Zone", Vec3(0));
  SceneObject* mover = Mover("Mover", Vec3(0));
  Steps(1);
  mover->SetActive(false);
  mover->SetActive(true);
  Steps(1);
  EXPECT_EQ(Probe(zone).enters, 2);
  EXPECT_EQ(Probe(zone).exits, 1);
}

TEST_F(PhysicsTest, LayerMatrixKeepsPairsApart) {
  PhysicsSettings settings;
  settings.layers = {{8, "Player"}, {9, "Visitor"}, {10, "Station"}};
  settings.nonMeetingPairs = {{"Visitor", "Station"}};
  settings.gravity = Vec3(0, -20, 0);
  ASSERT_TRUE(world.ApplySettings(settings));
  EXPECT_EQ(world.LayerFromName("Visitor"), 9);
  EXPECT_EQ(world.LayerFromName("Default"), 0);
  EXPECT_EQ(world.LayerFromName("Nobody"), -1);
  EXPECT_FALSE(world.LayersMeet(10, 9));
  EXPECT_TRUE(world.LayersMeet(8, 10));
  EXPECT_EQ(world.gravity().y, -20);

  SceneObject* zone = Zone("Zone", Vec3(0));
  zone->layer = world.LayerFromName("Station");
  SceneObject* player = Mover("Player", Vec3(-0.55f, 0, 0));
  player->layer = world.LayerFromName("Player");
  SceneObject* visitor = Mover("Visitor", Vec3(0.55f, 0, 0));
  visitor->layer = world.LayerFromName("Visitor");
  Steps(2);
  EXPECT_EQ(Probe(zone).log, (std::vector<std::string>{"enter Player", "stay Player", "stay Player"}));
  EXPECT_EQ(Probe(visitor).enters, 0);

  // Bad settings change nothing.
  PhysicsSettings bad;
  bad.layers = {{8, "Player"}};
  bad.nonMeetingPairs = {{"Player", "Ghost"}};
  LogCapture log;
  std::string err;
  EXPECT_FALSE(world.ApplySettings(bad, &err));
  EXPECT_NE(err.find("Ghost"), std::string::npos);
  EXPECT_EQ(world.LayerFromName("Visitor"), 9);
  EXPECT_FALSE(world.LayersMeet(9, 10));
}

TEST_F(PhysicsTest, TriggerPairsNeedABody) {
  SceneObject* zone = Zone("Zone", Vec3(0));
  SceneObject* sensor = Mover("Sensor", Vec3(0), /*trigger=*/true);
  SceneObject* staticZone = Zone("Static", Vec3(0.5f, 0, 0));
  Steps(2);
  EXPECT_EQ(Probe(zone).log, (std::vector<std::string>{"enter Sensor", "stay Sensor", "stay Sensor"}));
  EXPECT_EQ(Probe(sensor).enters, 2);  // both zones
  EXPECT_EQ(Probe(staticZone).log, (std::vector<std::string>{"enter Sensor", "stay Sensor", "stay Sensor"}));
}

TEST_F(PhysicsTest, SolidsTouchingGiveOneContactEach) {
  SceneObject* wall = scene.CreateObject("Wall");
  wall->AddComponent<BoxCollider>()->size = Vec3(2);
  wall->AddComponent<ZoneProbe>();
  SceneObject* mover = Mover("Mover", Vec3(5, 0, 0));
  Steps(1);
  mover->transform().SetPosition(Vec3(1.5f, 0, 0));  // touching the face exactly
  Steps(3);
  EXPECT_EQ(Probe(wall).log, (std::vector<std::string>{"contact Mover"}));
  EXPECT_EQ(Probe(mover).log, (std::vector<std::string>{"contact Wall"}));
  mover->transform().SetPosition(Vec3(5, 0, 0));
  Steps(1);
  mover->transform().SetPosition(Vec3(1, 0, 0));
  Steps(1);
  EXPECT_EQ(Probe(wall).contacts, 2);
  EXPECT_EQ(Probe(wall).enters + Probe(wall).stays + Probe(wall).exits, 0);
}

// Spawns a body inside the zone from its physics-step callback, on the step given.
class Spawner : public Component {
  JP_COMPONENT(Spawner)
 public:
  std::uint64_t atStep = 3;
  std::uint64_t spawnedOnStep = 0;
  Ref<SceneObject> spawned;
  void OnPhysicsStep() override {
    std::uint64_t step = App::Current().physics().StepCount() + 1;  // the step being run
    if (step != atStep) return;
    SceneObject* o = scene()->CreateObject("Spawned");
    o->AddComponent<Body>();
    o->AddComponent<SphereCollider>();
    o->AddComponent<ZoneProbe>();
    spawned = o;
    spawnedOnStep = step;
  }
};

TEST_F(PhysicsTest, ObjectAppearingInsideZoneEntersAtNextStep) {
  SceneObject* zone = Zone("Zone", Vec3(0));
  Steps(1);
  SceneObject* early = Mover("Early", Vec3(0));  // made between frames: enters at the next step
  Spawner* spawner = scene.CreateObject("Spawner")->AddComponent<Spawner>();
  spawner->atStep = world.StepCount() + 3;
  Steps(1);
  EXPECT_EQ(Probe(zone).enters, 1);
  EXPECT_EQ(Probe(early).enterStep, world.StepCount());
  Steps(3);
  ASSERT_TRUE(spawner->spawned);
  ZoneProbe& spawned = Probe(spawner->spawned.Get());
  EXPECT_EQ(spawned.enterStep, spawner->spawnedOnStep + 1);
  EXPECT_EQ(Probe(zone).enters, 2);
}

TEST_F(PhysicsTest, CallbacksMayDestroyAndCreateDuringTheStep) {
  SceneObject* zone = Zone("Zone", Vec3(0), Vec3(6));
  ZoneProbe& zp = Probe(zone);
  zp.onEnter = [&](ZoneProbe&, Collider& other) {
    scene.Destroy(other.sceneObject());
    Mover("Late", Vec3(0));  // appears inside: enters at the next step
  };
  // Made in reverse position order: events follow scene order, not the sweep.
  Mover("A", Vec3(1, 0, 0));
  Mover("B", Vec3(0, 0, 0));
  Mover("C", Vec3(-1, 0, 0));
  Steps(1);
  EXPECT_EQ(zp.log, (std::vector<std::string>{"enter A", "exit A", "enter B", "exit B", "enter C", "exit C"}));
  zp.onEnter = nullptr;
  Steps(1);
  EXPECT_EQ(zp.enters, 6);  // the three made in the callbacks
  EXPECT_EQ(zp.exits, 3);
  EXPECT_EQ(zp.stays, 3);
}

// Notes its label in a log shared by all of them on every stay its object gets.
class StayLog : public Component {
  JP_COMPONENT(StayLog)
 public:
  std::string label;
  std::vector<std::string>* log = nullptr;
  void OnZoneStay(Collider&) override {
    if (log) log->push_back(label);
  }
};

// Takes no zone calls at all.
class FrameOnly : public Component {
  JP_COMPONENT(FrameOnly)
 public:
  void OnFrame() override {}
};

// Each side keeps the list of its objects' stay receivers between steps: whatever changes an
// object's components shows in the very next step, in the objects' component order.
TEST_F(PhysicsTest, StaysReachTheReceiversEachObjectHasNow) {
  std::vector<std::string> log;
  SceneObject* zone = scene.CreateObject("Zone");
  zone->AddComponent<BoxCollider>()->isTrigger = true;
  SceneObject* mover = scene.CreateObject("Mover");
  mover->AddComponent<Body>();
  auto* own = mover->AddComponent<SphereCollider>();
  own->center = Vec3(20, 0, 0);  // the body meets the zone through its part only
  SceneObject* part = scene.CreateObject("Part", &mover->transform());
  part->AddComponent<BoxCollider>();
  std::map<std::string, StayLog*> receivers;
  auto add = [&](SceneObject* o, const std::string& label) {
    auto* r = o->AddComponent<StayLog>();
    r->label = label;
    r->log = &log;
    receivers[label] = r;
  };
  add(zone, "z1");
  add(part, "p1");
  add(mover, "m1");
  Steps(2);

  struct Case {
    const char* name;
    std::function<void()> change;
    std::vector<std::string> oneStep;  // the stays of one step after the change
  };
  const Case cases[] = {
      {"nothing changes", [] {}, {"z1", "p1", "m1"}},
      {"a receiver joins the zone", [&] { add(zone, "z2"); }, {"z1", "z2", "p1", "m1"}},
      {"one joins the collider's object", [&] { add(part, "p2"); }, {"z1", "z2", "p1", "p2", "m1"}},
      {"one joins the body's object", [&] { add(mover, "m2"); }, {"z1", "z2", "p1", "p2", "m1", "m2"}},
      {"a component without stays joins", [&] { zone->AddComponent<FrameOnly>(); }, {"z1", "z2", "p1", "p2", "m1", "m2"}},
      {"a receiver is switched off", [&] { receivers["z1"]->SetEnabled(false); }, {"z2", "p1", "p2", "m1", "m2"}},
      {"and on again", [&] { receivers["z1"]->SetEnabled(true); }, {"z1", "z2", "p1", "p2", "m1", "m2"}},
      {"a receiver is destroyed", [&] { scene.Destroy(receivers["p1"]); }, {"z1", "z2", "p2", "m1", "m2"}},
      {"one joins after it", [&] { add(part, "p3"); }, {"z1", "z2", "p2", "p3", "m1", "m2"}},
      {"the body's receivers go", [&] { scene.Destroy(receivers["m1"]), scene.Destroy(receivers["m2"]); },
       {"z1", "z2", "p2", "p3"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.change();
    log.clear();
    const std::uint64_t before = world.StepCount();
    Steps(1);
    std::vector<std::string> expected;
    for (std::uint64_t k = before; k < world.StepCount(); ++k)
      expected.insert(expected.end(), c.oneStep.begin(), c.oneStep.end());
    EXPECT_EQ(log, expected);
  }
}

// A collider's body is kept between steps: it must still be the one its object and parents hold
// right after anything that changes which that is.
TEST_F(PhysicsTest, AttachedBodyFollowsEveryChange) {
  SceneObject* carrier = scene.CreateObject("Carrier");
  Body* carrierBody = carrier->AddComponent<Body>();
  SceneObject* other = scene.CreateObject("Other");
  Body* otherBody = other->AddComponent<Body>();
  SceneObject* item = scene.CreateObject("Item", &carrier->transform());
  auto* collider = item->AddComponent<BoxCollider>();
  Body* itemBody = nullptr;
  struct Case {
    const char* name;
    std::function<void()> change;
    std::function<Body*()> expected;
  };
  const Case cases[] = {
      {"nothing changes", [] {}, [&] { return carrierBody; }},
      {"its parent's body is switched off", [&] { carrierBody->SetEnabled(false); }, [] { return nullptr; }},
      {"and on again", [&] { carrierBody->SetEnabled(true); }, [&] { return carrierBody; }},
      {"it moves to another parent", [&] { item->transform().SetParent(&other->transform()); }, [&] { return otherBody; }},
      {"that parent's body is destroyed", [&] { scene.Destroy(otherBody); }, [] { return nullptr; }},
      {"it gains a body of its own", [&] { itemBody = item->AddComponent<Body>(); }, [&] { return itemBody; }},
      {"its own body is destroyed, back under the carrier",
       [&] { scene.Destroy(itemBody), item->transform().SetParent(&carrier->transform()); },
       [&] { return carrierBody; }},
      {"its parent is deactivated and comes back", [&] { carrier->SetActive(false), carrier->SetActive(true); },
       [&] { return carrierBody; }},
  };
  Steps(2);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.change();
    EXPECT_EQ(collider->attachedBody(), c.expected()) << "before the next step";
    Steps(1);
    EXPECT_EQ(collider->attachedBody(), c.expected()) << "after the next step";
  }
}

TEST_F(PhysicsTest, NonKinematicBodyFallsWithGravity) {
  SceneObject* o = scene.CreateObject("Falling");
  Body* body = o->AddComponent<Body>();
  body->isKinematic = false;
  body->useGravity = true;
  SceneObject* fixed = scene.CreateObject("Fixed");
  fixed->AddComponent<Body>()->useGravity = true;  // kinematic: stays put
  Steps(10);
  const float h = Time::fixedDeltaTime();
  EXPECT_NEAR(body->velocity.y, -9.81f * h * 10, 1e-4f);
  EXPECT_NEAR(o->transform().position().y, -9.81f * h * h * 55, 1e-4f);  // sum of 1..10 steps
  EXPECT_EQ(fixed->transform().position(), Vec3(0));
}

TEST_F(PhysicsTest, QueriesFilterByLayerAndTrigger) {
  SceneObject* zone = Zone("Zone", Vec3(0));
  SceneObject* rock = scene.CreateObject("Rock");
  rock->transform().SetPosition(Vec3(2, 0, 0));
  rock->AddComponent<SphereCollider>();
  rock->layer = 3;
  SceneObject* far = scene.CreateObject("Far");
  far->transform().SetPosition(Vec3(9, 0, 0));
  far->AddComponent<SphereCollider>();
  auto names = [](const std::vector<Collider*>& cs) {
    std::vector<std::string> out;
    for (Collider* c : cs) out.push_back(c->sceneObject()->name);
    return out;
  };
  EXPECT_EQ(names(world.OverlapSphere(Vec3(1.2f, 0, 0), 0.5f)), (std::vector<std::string>{"Zone", "Rock"}));
  EXPECT_EQ(names(world.OverlapSphere(Vec3(1.2f, 0, 0), 0.5f, 1u << 3)), (std::vector<std::string>{"Rock"}));
  EXPECT_EQ(names(world.OverlapBox(Vec3(1.2f, 0, 0), Vec3(0.5f), QuatIdentity(), PhysicsWorld::kAllLayers,
                                   QueryTriggers::Ignore)),
            (std::vector<std::string>{"Rock"}));
  zone->SetActive(false);
  EXPECT_TRUE(world.OverlapSphere(Vec3(0), 0.5f).empty());
}

// ---- shapes ----------------------------------------------------------------------------------

TEST(OverlapTest, ExactShapePairs) {
  const Quat turn45 = QuatFromEuler(Vec3(0, 45, 0));
  const WorldShape ridgeX = WorldShape::Box(Vec3(0), QuatFromEuler(Vec3(45, 0, 0)), Vec3(1));
  const Quat ridgeZRot = QuatFromEuler(Vec3(0, 0, 45));
  const WorldShape unitBox = WorldShape::Box(Vec3(0), QuatIdentity(), Vec3(1));
  const WorldShape turnedBox = WorldShape::Box(Vec3(0), turn45, Vec3(1));
  struct Case {
    const char* name;
    WorldShape a, b;
    bool overlap;
  };
  const Case cases[] = {
      {"spheres touching", WorldShape::Sphere(Vec3(0), 1), WorldShape::Sphere(Vec3(2, 0, 0), 1), true},
      {"spheres apart", WorldShape::Sphere(Vec3(0), 1), WorldShape::Sphere(Vec3(2.01f, 0, 0), 1), false},
      // Near the corner of an axis box: the bounds meet, the shapes do not.
      {"sphere off box corner", unitBox, WorldShape::Sphere(Vec3(1.6f, 1.6f, 0), 0.8f), false},
      {"sphere on box face", unitBox, WorldShape::Sphere(Vec3(1.7f, 0, 0), 0.8f), true},
      // The corner of a box turned 45 degrees reaches out to sqrt(2) along x.
      {"turned box corner reaches", turnedBox, WorldShape::Sphere(Vec3(1.8f, 0, 0), 0.4f), true},
      {"turned box corner short", turnedBox, WorldShape::Sphere(Vec3(1.9f, 0, 0), 0.4f), false},
      {"capsule across box edge", unitBox, WorldShape::Capsule(Vec3(1.3f, 1.3f, -5), Vec3(1.3f, 1.3f, 5), 0.45f), true},
      {"capsule past box edge", unitBox, WorldShape::Capsule(Vec3(1.4f, 1.4f, -5), Vec3(1.4f, 1.4f, 5), 0.5f), false},
      {"capsule through box", unitBox, WorldShape::Capsule(Vec3(-5, 0.5f, 0), Vec3(5, 0.5f, 0), 0.1f), true},
      {"capsules crossing", WorldShape::Capsule(Vec3(-1, 0, 0), Vec3(1, 0, 0), 0.3f),
       WorldShape::Capsule(Vec3(0, 0.5f, -1), Vec3(0, 0.5f, 1), 0.3f), true},
      {"capsules parallel apart", WorldShape::Capsule(Vec3(-1, 0, 0), Vec3(1, 0, 0), 0.3f),
       WorldShape::Capsule(Vec3(-1, 0.7f, 0), Vec3(1, 0.7f, 0), 0.3f), false},
      {"sphere at capsule end", WorldShape::Capsule(Vec3(0, -1, 0), Vec3(0, 1, 0), 0.5f),
       WorldShape::Sphere(Vec3(0, 1.9f, 0), 0.5f), true},
      {"sphere past capsule end", WorldShape::Capsule(Vec3(0, -1, 0), Vec3(0, 1, 0), 0.5f),
       WorldShape::Sphere(Vec3(0, 2.1f, 0), 0.5f), false},
      // Bounds overlap; a face axis of the turned boxes separates them.
      {"turned boxes apart", turnedBox, WorldShape::Box(Vec3(2.2f, 0, 2.2f), turn45, Vec3(1)), false},
      {"boxes edge to face", turnedBox, WorldShape::Box(Vec3(2.3f, 0, 0), QuatIdentity(), Vec3(1)), true},
      // A ridge along x under a ridge along z: only the cross product of the two edges (y)
      // separates them when the upper ridge is raised a little.
      {"crossed ridges apart", ridgeX, WorldShape::Box(Vec3(0, 2.9f, 0), ridgeZRot, Vec3(1)), false},
      {"crossed ridges touching", ridgeX, WorldShape::Box(Vec3(0, 2.7f, 0), ridgeZRot, Vec3(1)), true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ShapesOverlap(c.a, c.b), c.overlap) << c.name;
    EXPECT_EQ(ShapesOverlap(c.b, c.a), c.overlap) << c.name << " (swapped)";
  }
}

TEST(OverlapTest, CollidersFollowRotationAndLossyScale) {
  App app;
  SceneObject* parent = app.scene().CreateObject("Parent");
  parent->transform().SetLocalScale(Vec3(2, 1, 1));
  SceneObject* child = app.scene().CreateObject("Child", &parent->transform());
  child->transform().SetLocalPosition(Vec3(1, 0, 0));  // world x = 2
  auto* box = child->AddComponent<BoxCollider>();      // world size 2 x 1 x 1
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(box->bounds().min[i], Vec3(1, -0.5f, -0.5f)[i], 1e-5f);
    EXPECT_NEAR(box->bounds().max[i], Vec3(3, 0.5f, 0.5f)[i], 1e-5f);
  }
  auto* sphere = child->AddComponent<SphereCollider>();  // radius by the largest axis: 1
  EXPECT_FLOAT_EQ(sphere->worldShape().radius, 1.0f);
  auto* capsule = child->AddComponent<CapsuleCollider>();
  capsule->direction = 0;  // along x: height 4, radius 0.5, core from x = 0.5 to 3.5
  capsule->height = 2;
  EXPECT_NEAR(capsule->bounds().min.x, 0.0f, 1e-5f);
  EXPECT_NEAR(capsule->bounds().max.x, 4.0f, 1e-5f);
  parent->transform().SetRotation(QuatFromEuler(Vec3(0, 90, 0)));  // x turns to -z
  EXPECT_NEAR(box->bounds().center().z, -2.0f, 1e-5f);
  EXPECT_NEAR(box->bounds().size().z, 2.0f, 1e-5f);
  EXPECT_TRUE(box->ContainsPoint(Vec3(0, 0, -2.9f)));
  EXPECT_FALSE(box->ContainsPoint(Vec3(0.6f, 0, -2)));
}

TEST(OverlapTest, ShapesFollowEveryChangeOfPoseCentreAndSize) {
  App app;
  SceneObject* parent = app.scene().CreateObject("Parent");
  SceneObject* other = app.scene().CreateObject("Other");
  other->transform().SetLocalPosition(Vec3(0, 5, 0));
  SceneObject* child = app.scene().CreateObject("Child", &parent->transform());
  auto* box = child->AddComponent<BoxCollider>();
  auto* sphere = child->AddComponent<SphereCollider>();
  auto* capsule = child->AddComponent<CapsuleCollider>();
  // A collider made now has nothing kept: its shape is the one to expect.
  auto expectFresh = [&] {
    auto* b = child->AddComponent<BoxCollider>();
    b->center = box->center, b->size = box->size;
    auto* s = child->AddComponent<SphereCollider>();
    s->center = sphere->center, s->radius = sphere->radius;
    auto* c = child->AddComponent<CapsuleCollider>();
    c->center = capsule->center, c->radius = capsule->radius, c->height = capsule->height, c->direction = capsule->direction;
    const std::pair<Collider*, Collider*> pairs[] = {{box, b}, {sphere, s}, {capsule, c}};
    for (const auto& [kept, fresh] : pairs)
      for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(kept->bounds().min[i], fresh->bounds().min[i]) << kept->TypeName() << " axis " << i;
        EXPECT_EQ(kept->bounds().max[i], fresh->bounds().max[i]) << kept->TypeName() << " axis " << i;
      }
    for (Collider* f : {static_cast<Collider*>(b), static_cast<Collider*>(s), static_cast<Collider*>(c)})
      app.scene().Destroy(f);
  };
  struct Case {
    const char* name;
    std::function<void()> change;
  } cases[] = {
      {"parent moves", [&] { parent->transform().SetPosition(Vec3(3, 0, -2)); }},
      {"parent turns", [&] { parent->transform().SetLocalEulerAngles(Vec3(0, 0, 90)); }},
      // The second move finds the object waiting to be worked out again already.
      {"parent moves twice between asks", [&] {
         parent->transform().SetPosition(Vec3(1, 0, 0));
         parent->transform().SetPosition(Vec3(-2, 1, 0));
       }},
      {"parent goes under another, which moves", [&] {
         parent->transform().SetParent(&other->transform(), true);
         other->transform().SetPosition(Vec3(0, 6, 1));
       }},
      {"parent's parent turns", [&] { other->transform().SetLocalEulerAngles(Vec3(30, 0, 0)); }},
      {"object grows", [&] { child->transform().SetLocalScale(Vec3(1, 2, 3)); }},
      {"centres move", [&] { box->center = sphere->center = capsule->center = Vec3(0.5f, 0, 1); }},
      {"sizes change", [&] { box->size = Vec3(2, 1, 4), sphere->radius = 2, capsule->height = 6, capsule->radius = 0.25f; }},
      {"capsule turns to another axis", [&] { capsule->direction = 2; }},
      {"object moves to another parent", [&] { child->transform().SetParent(&other->transform(), false); }},
      // A root's shape is kept by its local pose, not by its matrix.
      {"object leaves its parent", [&] { child->transform().SetParent(nullptr, false); }},
      {"root moves", [&] { child->transform().SetLocalPosition(Vec3(-4, 1, 2)); }},
      {"root turns", [&] { child->transform().SetLocalEulerAngles(Vec3(0, 35, 0)); }},
      {"root grows", [&] { child->transform().SetLocalScale(Vec3(2, 1, 1)); }},
      {"root centres move", [&] { box->center = sphere->center = capsule->center = Vec3(0, 0.9f, 0); }},
      // A root that only moves has its capsule moved rather than worked out anew.
      {"root moves on without turning", [&] { child->transform().SetLocalPosition(Vec3(3.25f, -1, 7)); }},
      {"root moves where its centre's x is zero", [&] { child->transform().SetLocalPosition(Vec3(0, 2, 1)); }},
      {"root moves back off that plane", [&] { child->transform().SetLocalPosition(Vec3(-0.5f, 2, 1)); }},
      {"object goes under a parent keeping its local pose", [&] { child->transform().SetParent(&parent->transform(), false); }},
      {"object leaves it keeping its world pose", [&] { child->transform().SetParent(nullptr, true); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    expectFresh();  // every shape is worked out, and kept
    c.change();
    expectFresh();
  }
}

}  // namespace
