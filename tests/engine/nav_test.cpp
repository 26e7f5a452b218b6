#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMeshQuery.h>
#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <cstring>
#include <limits>
#include <random>

#include "engine/engine.hpp"
#include "engine/nav/nav_agent.hpp"
#include "engine/nav/nav_obstacle.hpp"
#include "engine/nav/nav_region.hpp"
#include "engine/nav/nav_settings.hpp"
#include "engine/nav/nav_world.hpp"

using namespace engine;

namespace {

float PathLength(const std::vector<Vec3>& c) {
  float len = 0;
  for (std::size_t i = 1; i < c.size(); ++i) len += glm::distance(c[i - 1], c[i]);
  return len;
}

float Flat(const Vec3& a, const Vec3& b) { return glm::distance(Vec2(a.x, a.z), Vec2(b.x, b.z)); }

// A 20 x 20 floor centred on the origin (top at y = 0), built in code.
struct NavTest : ::testing::Test {
  App app;
  Scene& scene = app.scene();
  NavWorld& nav = app.nav();

  SceneObject* Box(const char* name, const Vec3& center, const Vec3& size, bool walkable) {
    SceneObject* o = scene.CreateObject(name);
    o->transform().SetPosition(center);
    auto* bc = o->AddComponent<BoxCollider>();
    bc->size = size;
    bc->navWalkable = walkable;
    bc->navObstacle = !walkable;
    return o;
  }
  SceneObject* Floor(const Vec3& center = Vec3(0), const Vec3& size = Vec3(20, 0.2f, 20)) {
    return Box("Floor", center - Vec3(0, size.y * 0.5f, 0), size, true);
  }
  SceneObject* Wall(const Vec3& center, const Vec3& size) { return Box("Wall", center, size, false); }
  NavAgent* Agent(const Vec3& at, const char* name = "Walker") {
    SceneObject* o = scene.CreateObject(name);
    o->transform().SetPosition(at);
    return o->AddComponent<NavAgent>();
  }
  void Build() { app.FinishSceneSetup(); }
  bool Arrived(NavAgent* a) { return !a->pathPending() && a->remainingDistance() < 0.1f; }
};

// ---- the mesh ------------------------------------------------------------------------------

TEST_F(NavTest, FloorIsTheTopOfWalkableBoxesMinusObstacles) {
  // A second floor box, turned a quarter and stretched: 4 x 10 in its own axes, so it runs
  // along x from 10 to 20 in the world.
  SceneObject* side = Floor(Vec3(15, 0, 0), Vec3(4, 0.2f, 5));
  side->transform().SetEulerAngles(Vec3(0, 90, 0));
  side->transform().SetLocalScale(Vec3(1, 1, 2));
  Floor();
  Wall(Vec3(-5, 1, -5), Vec3(2, 2, 2));
  Build();
  ASSERT_TRUE(nav.HasMesh());
  const float r = nav.settings().agentRadius;

  Vec3 out;
  EXPECT_TRUE(nav.SamplePosition(Vec3(3, 0, 3), 0.2f, out));
  EXPECT_NEAR(out.y, 0.0f, 0.01f);  // agents stand on the floor's true height
  EXPECT_TRUE(nav.SamplePosition(Vec3(18, 0, 0), 0.2f, out));    // the stretched box
  EXPECT_FALSE(nav.SamplePosition(Vec3(15, 0, 4), 0.5f, out));   // beyond its 2-unit half width
  EXPECT_FALSE(nav.SamplePosition(Vec3(-5, 0, -5), 0.8f, out));  // inside the wall
  ASSERT_TRUE(nav.SamplePosition(Vec3(-5, 0, -5), 3.0f, out));
  EXPECT_GE(std::max(std::fabs(out.x + 5), std::fabs(out.z + 5)), 1.0f + r - 0.01f);  // radius kept from it
  EXPECT_FALSE(nav.SamplePosition(Vec3(0, 0, 40), 5.0f, out));

  const NavTriangulation& tri = nav.Triangulation();
  ASSERT_FALSE(tri.indices.empty());
  EXPECT_EQ(tri.indices.size() % 3, 0u);
  for (int i : tri.indices) ASSERT_LT(static_cast<std::size_t>(i), tri.vertices.size());
  for (const Vec3& v : tri.vertices) {
    EXPECT_GE(v.x, -10.0f);
    EXPECT_LE(v.x, 20.0f);
    EXPECT_TRUE(v.x > 10.0f - 0.01f ? std::fabs(v.z) <= 2.0f : std::fabs(v.z) <= 10.0f) << v.x << " " << v.z;
    EXPECT_FALSE(std::fabs(v.x + 5) < 1.0f + r - 0.2f && std::fabs(v.z + 5) < 1.0f + r - 0.2f);
  }
}

TEST_F(NavTest, SettingsComponentShapesTheMesh) {
  Floor();
  auto* s = scene.CreateObject("Nav")->AddComponent<NavSettings>();
  s->agentRadius = 1.5f;
  Build();
  Vec3 out;
  EXPECT_TRUE(nav.SamplePosition(Vec3(8, 0, 0), 0.1f, out));
  EXPECT_FALSE(nav.SamplePosition(Vec3(9.3f, 0, 0), 0.1f, out));  // 1.5 from the edge is eroded
}

TEST_F(NavTest, CalculatePathGoesAroundAWallAndReportsPartialOffTheMesh) {
  Floor();
  Wall(Vec3(0, 1, 0), Vec3(1, 2, 10));
  Build();
  std::vector<Vec3> c;
  ASSERT_EQ(nav.CalculatePath(Vec3(-5, 0, 0), Vec3(5, 0, 0), c), NavPathStatus::Complete);
  ASSERT_GE(c.size(), 3u);
  EXPECT_LT(Flat(c.front(), Vec3(-5, 0, 0)), 1e-3f);
  EXPECT_LT(Flat(c.back(), Vec3(5, 0, 0)), 1e-3f);
  EXPECT_GT(PathLength(c), 14.0f);  // round the end of the wall, not through it
  Vec3 hit;
  EXPECT_TRUE(nav.Raycast(Vec3(-5, 0, 0), Vec3(5, 0, 0), &hit));
  EXPECT_NEAR(hit.x, -1.0f, 0.2f);
  EXPECT_FALSE(nav.Raycast(Vec3(-5, 0, 0), Vec3(-5, 0, 8), &hit));

  ASSERT_EQ(nav.CalculatePath(Vec3(-5, 0, 0), Vec3(-5, 0, 30), c), NavPathStatus::Partial);
  EXPECT_NEAR(c.back().z, 10.0f - nav.settings().agentRadius, 0.2f);
}

// ---- agents --------------------------------------------------------------------------------

TEST_F(NavTest, AgentWithoutDestinationReportsOneCornerAtItsPosition) {
  Floor();
  Build();
  NavAgent* a = Agent(Vec3(2, 0, 3));
  ASSERT_TRUE(a->isOnNavMesh());
  for (int frame = 0; frame < 2; ++frame) {
    ASSERT_EQ(a->PathCorners().size(), 1u);
    EXPECT_LT(glm::distance(a->PathCorners()[0], Vec3(2, 0, 3)), 0.01f);
    EXPECT_EQ(a->remainingDistance(), 0.0f);
    EXPECT_FALSE(a->pathPending());
    EXPECT_EQ(a->pathStatus(), NavPathStatus::Complete);
    EXPECT_LT(glm::distance(a->steeringTarget(), Vec3(2, 0, 3)), 0.01f);
    app.Frame();
  }
}

TEST_F(NavTest, PathIsPendingThenItsCornersSumToTheRemainingDistance) {
  Floor();
  Wall(Vec3(0, 1, 0), Vec3(1, 2, 10));
  Build();
  NavAgent* a = Agent(Vec3(-5, 0, 0));
  ASSERT_TRUE(a->SetDestination(Vec3(5, 0, 2)));
  EXPECT_TRUE(a->pathPending());
  app.Frame();
  ASSERT_FALSE(a->pathPending());
  EXPECT_EQ(a->pathStatus(), NavPathStatus::Complete);
  float last = 1e9f;
  for (int frame = 0; frame < 120; ++frame) {
    const auto& c = a->PathCorners();
    ASSERT_GE(c.size(), 2u);
    EXPECT_LT(glm::distance(c.front(), a->transform()->position()), 1e-4f);
    EXPECT_LT(glm::distance(c.back(), Vec3(5, 0, 2)), 0.01f);
    EXPECT_NEAR(a->remainingDistance(), PathLength(c), 1e-4f);
    EXPECT_EQ(a->steeringTarget(), c[1]);
    EXPECT_LT(a->remainingDistance(), last + 1e-3f);  // it only ever gets closer
    last = a->remainingDistance();
    app.Frame();
  }
  ASSERT_TRUE(app.RunUntil(600, [&] { return Arrived(a); }));
  EXPECT_LT(glm::distance(a->transform()->position(), Vec3(5, 0, 2)), 0.01f);
  EXPECT_EQ(a->PathCorners().size(), 1u);
  EXPECT_EQ(a->remainingDistance(), 0.0f);
}

// The quick answers for a walker, a length its path is sure to reach and the next corner, are
// read before the corners are laid out; they must agree with those corners on every frame.
TEST_F(NavTest, QuickPathAnswersAgreeWithTheCornersLaidOut) {
  Floor();
  Wall(Vec3(0, 1, 0), Vec3(1, 2, 10));
  Build();
  struct Walk {
    const char* name;
    Vec3 from, to;
  };
  const Walk walks[] = {
      {"straight past the wall", Vec3(-5, 0, -8), Vec3(5, 0, -8)},
      {"round the wall", Vec3(-5, 0, 0), Vec3(5, 0, 2)},
      {"to a point off the mesh", Vec3(-5, 0, 3), Vec3(5, 0, 30)},
      {"a step", Vec3(6, 0, 7), Vec3(6.5f, 0, 7.2f)},
  };
  for (const Walk& w : walks) {
    SCOPED_TRACE(w.name);
    NavAgent* a = Agent(w.from);
    ASSERT_TRUE(a->SetDestination(w.to));
    app.Frame();
    bool ruledOut = false;
    for (int frame = 0; frame < 900 && !Arrived(a); ++frame) {
      const float atLeast = a->remainingDistanceAtLeast();
      const Vec3 next = a->steeringTarget();
      const std::vector<Vec3> c = a->PathCorners();
      ASSERT_FALSE(c.empty());
      EXPECT_LE(atLeast, a->remainingDistance()) << "frame " << frame;
      EXPECT_EQ(next, c.size() > 1 ? c[1] : c[0]) << "frame " << frame;
      ruledOut = ruledOut || atLeast > 0.5f * a->remainingDistance();
      app.Frame();
    }
    EXPECT_TRUE(Arrived(a));
    if (glm::distance(w.from, w.to) > 2) {
      EXPECT_TRUE(ruledOut) << "the bound never told a far walker apart";
    }
    scene.Destroy(a->sceneObject());
    app.Frame();
  }
}

// The bound is kept between questions while nothing moves: once the corners are laid out it is
// their exact length, and an agent that leaves the crowd or heads elsewhere gets no stale answer.
TEST_F(NavTest, KeptPathBoundFollowsTheAgent) {
  Floor();
  Build();
  NavAgent* a = Agent(Vec3(-5, 0, -8));
  ASSERT_TRUE(a->SetDestination(Vec3(5, 0, -8)));
  app.Frame();
  const float far = a->remainingDistanceAtLeast();
  EXPECT_GT(far, 5.0f);
  EXPECT_EQ(a->remainingDistanceAtLeast(), far);
  EXPECT_LE(far, a->remainingDistance());
  EXPECT_EQ(a->remainingDistanceAtLeast(), a->remainingDistance());

  a->SetEnabled(false);
  EXPECT_EQ(a->remainingDistanceAtLeast(), 0.0f);
  a->SetEnabled(true);
  EXPECT_EQ(a->remainingDistanceAtLeast(), 0.0f);  // back in the crowd with no path yet
  ASSERT_TRUE(a->SetDestination(a->transform()->position() + Vec3(1, 0, 0)));
  app.Frame();
  const float near = a->remainingDistanceAtLeast();
  EXPECT_LT(near, 1.0f);
  EXPECT_LE(near, a->remainingDistance());
}

// Straight paths (and their two ends) answered from a path's memo must be Detour's own, point
// for point and flag for flag, however earlier questions left the memo: walked along (its front
// dropped), moved to another path, skipped ahead, on a mesh that has changed since, or on a path
// broken in two.
TEST_F(NavTest, StraightPathsFromAMemoAreDetoursOwn) {
  Floor(Vec3(0), Vec3(40, 0.2f, 40));
  for (int i = 0; i < 12; ++i)
    Wall(Vec3(-15.0f + 6.0f * static_cast<float>(i % 6) + 2.5f * static_cast<float>(i / 6), 1, -8.0f + 14.0f * static_cast<float>(i / 6)),
         Vec3(1.0f + static_cast<float>(i % 3), 2, 6.0f - static_cast<float>(i % 4)));
  Build();
  ASSERT_TRUE(nav.HasMesh());
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> coord(-19.5f, 19.5f), jitter(-0.6f, 0.6f);
  NavPathMemo memo;
  int compared = 0;
  auto compare = [&](const Vec3& from, const Vec3& to, const std::uint32_t* polys, int count) {
    for (int max : {1, 2, 3, 5, 64}) {
      float want[64 * 3], got[64 * 3];
      unsigned char wantFlags[64], gotFlags[64];
      int wantN = 0, gotN = 0;
      const bool wantOk = dtStatusSucceed(
          nav.mesh().query()->findStraightPath(&from.x, &to.x, polys, count, want, wantFlags, nullptr, &wantN, max));
      const bool gotOk = nav.mesh().StraightPathPoints(&from.x, &to.x, polys, count, got, gotFlags, max, gotN, &memo);
      ASSERT_EQ(wantOk, gotOk) << "max " << max;
      if (!wantOk) continue;
      ASSERT_EQ(wantN, gotN) << "max " << max;
      EXPECT_EQ(std::memcmp(want, got, sizeof(float) * 3 * static_cast<std::size_t>(wantN)), 0) << "max " << max;
      EXPECT_EQ(std::memcmp(wantFlags, gotFlags, static_cast<std::size_t>(wantN)), 0) << "max " << max;
      compared++;
    }
    Vec3 wantStart, wantEnd, gotStart, gotEnd;
    const bool wantEnds = count + 1 <= 256 &&
                          dtStatusSucceed(nav.mesh().query()->closestPointOnPolyBoundary(polys[0], &from.x, &wantStart.x)) &&
                          dtStatusSucceed(nav.mesh().query()->closestPointOnPolyBoundary(polys[count - 1], &to.x, &wantEnd.x));
    ASSERT_EQ(wantEnds, nav.mesh().StraightPathEnds(from, to, polys, count, gotStart, gotEnd, &memo));
    if (wantEnds) {
      EXPECT_EQ(std::memcmp(&wantStart, &gotStart, sizeof wantStart), 0);
      EXPECT_EQ(std::memcmp(&wantEnd, &gotEnd, sizeof wantEnd), 0);
    }
  };
  std::vector<std::uint32_t> last;
  for (int trial = 0; trial < 120; ++trial) {
    SCOPED_TRACE("trial " + std::to_string(trial));
    if (trial == 60) {
      // A wall appears across the middle: the mesh changes under the memo.
      SceneObject* o = scene.CreateObject("Crate");
      o->transform().SetPosition(Vec3(0, 0.5f, 0));
      o->AddComponent<NavObstacle>()->size = Vec3(8, 1, 1);
      app.Frame();
    }
    std::uint32_t ra = 0, rb = 0;
    Vec3 pa, pb;
    if (!nav.mesh().FindNearestAnywhere(Vec3(coord(rng), 0, coord(rng)), &ra, &pa) ||
        !nav.mesh().FindNearestAnywhere(Vec3(coord(rng), 0, coord(rng)), &rb, &pb))
      continue;
    std::uint32_t polys[256];
    int n = 0;
    nav.mesh().query()->findPath(ra, rb, &pa.x, &pb.x, nav.mesh().filter(), polys, &n, 256);
    if (n <= 0) continue;
    // Along the path, from points near (not always on) the polygon in front: a step of one
    // drops the memo's front as a walker's path does, a longer step leaves it misplaced.
    const int step = 1 + trial % 3;
    for (int k = 0; k < n; k += step) {
      const float t = static_cast<float>(k) / static_cast<float>(n);
      const Vec3 from = pa + (pb - pa) * t + Vec3(jitter(rng), 0, jitter(rng));
      compare(from, pb, polys + k, n - k);
      if (step == 1) memo.DropFront(1);
    }
    // The start of this path joined to the end of the last: no opening where they meet.
    if (!last.empty() && n > 1) {
      std::vector<std::uint32_t> broken(polys, polys + n / 2 + 1);
      broken.insert(broken.end(), last.begin() + static_cast<std::ptrdiff_t>(last.size() / 2), last.end());
      compare(pa, pb, broken.data(), static_cast<int>(broken.size()));
    }
    last.assign(polys, polys + n);
  }
  EXPECT_GT(compared, 2000);
}

TEST_F(NavTest, AgentTurnsTowardsItsMotionAtItsAngularSpeed) {
  Floor();
  Build();
  NavAgent* a = Agent(Vec3(0, 0, -5));
  a->angularSpeed = 90;
  a->SetDestination(Vec3(8, 0, -5));  // a quarter turn to the right
  app.RunFrames(20);
  float yaw = a->transform()->eulerAngles().y;
  EXPECT_GT(yaw, 10.0f);
  EXPECT_LT(yaw, 90.0f * 20 / 60 + 1.0f);  // no faster than 90 degrees a second
  app.RunFrames(60);
  EXPECT_NEAR(a->transform()->eulerAngles().y, 90.0f, 1.0f);
}

// Whether a walker turns is decided on its headings as floats (atan2 in degrees): a facing less
// than a hundredth of a degree off stays as it is, to the bit, and one a little more off turns,
// whichever side of its way it is off and however close to the limit.
TEST_F(NavTest, AWalkerTurnsOnlyWhenItsFacingIsAHundredthOfADegreeOff) {
  Floor();
  Build();
  NavAgent* a = Agent(Vec3(-8, 0, -6));
  a->angularSpeed = 360;
  a->SetDestination(Vec3(8, 0, 6));
  app.RunFrames(30);
  auto heading = [](float x, float z) { return std::atan2(x, z) * kRad2Deg; };
  const float offsets[] = {0.0f, 0.002f, -0.002f, 0.0085f, -0.0085f, 0.0095f, -0.0095f, 0.0099f, 0.0101f,
                           -0.0101f, 0.0105f, -0.0105f, 0.012f, 0.5f, -3.0f};
  int turned = 0, kept = 0;
  for (float off : offsets) {
    SCOPED_TRACE(off);
    const Vec3 v = a->velocity();
    ASSERT_GT(glm::length(Vec2(v.x, v.z)), 1.0f);
    a->transform()->SetRotation(QuatAngleAxis(heading(v.x, v.z) + off, Vec3(0, 1, 0)));
    const Quat facing = a->transform()->rotation();
    const Vec3 f = a->transform()->forward();
    app.Frame();
    const Vec3 now = a->velocity();
    const bool wantsTurn = std::fabs(std::remainder(heading(now.x, now.z) - heading(f.x, f.z), 360.0f)) >= 0.01f;
    const Quat after = a->transform()->rotation();
    EXPECT_EQ(std::memcmp(&after, &facing, sizeof after) != 0, wantsTurn);
    (wantsTurn ? turned : kept)++;
  }
  // The cases lie on both sides of the limit.
  EXPECT_GE(turned, 4);
  EXPECT_GE(kept, 4);
}

// Fields written while the agent walks reach the crowd at the next frame, also when a field goes
// back to a value it had.
TEST_F(NavTest, SpeedAndAccelerationWrittenMidWalkTakeEffect) {
  Floor();
  Build();
  NavAgent* a = Agent(Vec3(-9, 0, -9));
  a->SetDestination(Vec3(9, 0, 9));
  app.RunFrames(60);
  auto flatSpeed = [&] { return glm::length(Vec2(a->velocity().x, a->velocity().z)); };
  EXPECT_NEAR(flatSpeed(), 3.5f, 0.05f);
  a->speed = 1.0f;
  app.RunFrames(60);
  EXPECT_NEAR(flatSpeed(), 1.0f, 0.05f);
  a->speed = 3.5f;
  a->acceleration = 0.6f;  // a tenth of a unit per second in a sixth of a second
  app.RunFrames(10);
  EXPECT_NEAR(flatSpeed(), 1.1f, 0.02f);
  a->acceleration = 8.0f;
  app.RunFrames(30);
  EXPECT_NEAR(flatSpeed(), 3.5f, 0.05f);
}

TEST_F(NavTest, DestinationOffTheMeshGivesAPartialPathToTheNearestPoint) {
  Floor();
  Build();
  NavAgent* a = Agent(Vec3(0, 0, 0));
  ASSERT_TRUE(a->SetDestination(Vec3(30, 0, 2)));
  app.Frame();
  EXPECT_EQ(a->pathStatus(), NavPathStatus::Partial);
  Vec3 edge = a->destination();
  EXPECT_NEAR(edge.x, 10.0f - nav.settings().agentRadius, 0.2f);
  EXPECT_NEAR(edge.z, 2.0f, 0.01f);
  ASSERT_TRUE(app.RunUntil(600, [&] { return Arrived(a); }));
  EXPECT_LT(Flat(a->transform()->position(), edge), 0.01f);
  EXPECT_EQ(a->pathStatus(), NavPathStatus::Partial);
}

TEST_F(NavTest, StoppingDistanceAndStoppedFlag) {
  Floor();
  Build();
  NavAgent* a = Agent(Vec3(-8, 0, 0));
  a->stoppingDistance = 2;
  a->SetDestination(Vec3(8, 0, 0));
  ASSERT_TRUE(app.RunUntil(600, [&] { return !a->pathPending() && a->remainingDistance() <= 2; }));
  app.RunFrames(30);
  float gap = Flat(a->transform()->position(), Vec3(8, 0, 0));
  EXPECT_LE(gap, 2.0f);
  EXPECT_GT(gap, 1.5f);  // it stops there instead of walking on
  EXPECT_NEAR(a->remainingDistance(), gap, 0.01f);

  a->stoppingDistance = 0;
  a->SetDestination(Vec3(-8, 0, 0));
  app.RunFrames(30);
  a->isStopped = true;
  app.RunFrames(60);  // it brakes
  Vec3 held = a->transform()->position();
  float remaining = a->remainingDistance();
  app.RunFrames(60);
  EXPECT_LT(glm::distance(a->transform()->position(), held), 1e-3f);
  EXPECT_NEAR(a->remainingDistance(), remaining, 1e-3f);  // the path is kept
  a->isStopped = false;
  ASSERT_TRUE(app.RunUntil(600, [&] { return Arrived(a); }));
}

// An agent that had reached its end and is pushed off it reports the way back as its path; it
// walks that way instead of standing with a path it never follows.
TEST_F(NavTest, AnAgentPushedOffTheEndItReachedWalksBack) {
  Floor();
  Build();
  NavAgent* a = Agent(Vec3(-6, 0, 0));
  a->SetDestination(Vec3(4, 0, 0));
  ASSERT_TRUE(app.RunUntil(600, [&] { return Arrived(a); }));
  a->Move(Vec3(0, 0, 3));
  app.RunFrames(1);
  EXPECT_GT(a->remainingDistance(), 2.5f);
  ASSERT_TRUE(app.RunUntil(300, [&] { return Arrived(a); })) << "it stood " << a->remainingDistance() << " from its end";
  EXPECT_LT(Flat(a->transform()->position(), Vec3(4, 0, 0)), 0.2f);
}

TEST_F(NavTest, MoveSlidesAlongTheSurfaceAndNeverLeavesIt) {
  Floor();
  Wall(Vec3(0, 1, 0), Vec3(2, 2, 2));
  Build();
  NavAgent* a = Agent(Vec3(-5, 0, 0));
  const float r = nav.settings().agentRadius;
  for (int i = 0; i < 200; ++i) {
    a->Move(Vec3(0.1f, 0, 0.02f));  // into the wall, then on past it
    app.Frame();
    Vec3 p = a->transform()->position();
    ASSERT_TRUE(a->isOnNavMesh());
    ASSERT_FALSE(std::fabs(p.x) < 1 + r - 0.2f && std::fabs(p.z) < 1 + r - 0.2f) << p.x << " " << p.z;
    ASSERT_LE(std::fabs(p.x), 10.0f - r + 0.01f);
    ASSERT_LE(std::fabs(p.z), 10.0f - r + 0.01f);
  }
  Vec3 p = a->transform()->position();
  EXPECT_NEAR(p.x, 10.0f - r, 0.2f);  // pressed against the floor's edge
  EXPECT_NEAR(p.y, 0.0f, 0.01f);
  a->Move(Vec3(std::numeric_limits<float>::quiet_NaN(), 0, 0));
  EXPECT_EQ(a->transform()->position(), p);
}

TEST_F(NavTest, WarpAndWritingThePositionPutTheAgentThere) {
  Floor();
  Build();
  NavAgent* a = Agent(Vec3(0, 0, 0));
  a->SetDestination(Vec3(8, 0, 8));
  app.RunFrames(10);
  ASSERT_TRUE(a->Warp(Vec3(-6, 0.3f, 4)));
  EXPECT_LT(glm::distance(a->transform()->position(), Vec3(-6, 0, 4)), 0.01f);  // onto the surface
  EXPECT_FALSE(a->hasDestination());
  app.RunFrames(10);
  EXPECT_LT(glm::distance(a->transform()->position(), Vec3(-6, 0, 4)), 0.01f);

  {
    LogCapture logs;
    EXPECT_FALSE(a->Warp(Vec3(50, 0, 0)));
    EXPECT_FALSE(a->isOnNavMesh());
    EXPECT_EQ(a->transform()->position(), Vec3(50, 0, 0));
    EXPECT_FALSE(a->SetDestination(Vec3(0, 0, 0)));
    a->Move(Vec3(1, 0, 0));
    app.RunFrames(5);
    EXPECT_EQ(a->transform()->position(), Vec3(50, 0, 0));
    EXPECT_EQ(logs.Count(LogLevel::Warning), 1u);  // said once
  }
  a->transform()->SetPosition(Vec3(3, 0, -3));
  EXPECT_TRUE(a->isOnNavMesh());
  EXPECT_TRUE(a->SetDestination(Vec3(0, 0, 0)));
  ASSERT_TRUE(app.RunUntil(600, [&] { return Arrived(a); }));
}

TEST_F(NavTest, AgentsJoinAndLeaveTheCrowd) {
  Floor();
  NavAgent* early = Agent(Vec3(-3, 0, 0));
  EXPECT_FALSE(early->isOnNavMesh());  // no mesh yet
  Build();
  EXPECT_TRUE(early->isOnNavMesh());
  NavAgent* late = Agent(Vec3(3, 0, 0));
  EXPECT_TRUE(late->isOnNavMesh());
  EXPECT_TRUE(late->SetDestination(Vec3(3, 0, 5)));

  late->sceneObject()->SetActive(false);
  EXPECT_FALSE(late->isOnNavMesh());
  late->sceneObject()->SetActive(true);
  EXPECT_TRUE(late->isOnNavMesh());
  EXPECT_FALSE(late->hasDestination());
  late->SetEnabled(false);
  EXPECT_FALSE(late->isOnNavMesh());
  EXPECT_FALSE(late->SetDestination(Vec3(0, 0, 0)));
  late->SetEnabled(true);
  scene.Destroy(late->sceneObject());
  app.RunFrames(2);

  // The walker goes straight through the spot where the other one stood.
  early->SetDestination(Vec3(8, 0, 0));
  app.RunFrames(1);
  EXPECT_EQ(early->PathCorners().size(), 2u);
  ASSERT_TRUE(app.RunUntil(600, [&] { return Arrived(early); }));
}

TEST_F(NavTest, ManyRequestsAreServedInAFewFramesAndNobodyStarves) {
  Floor();
  Build();
  std::vector<NavAgent*> chasers;
  for (int i = 0; i < 12; ++i) chasers.push_back(Agent(Vec3(-8 + static_cast<float>(i), 0, -8), "Chaser"));
  NavAgent* walker = Agent(Vec3(8, 0, 8));
  walker->SetDestination(Vec3(-8, 0, 8));
  int frames = 0;
  while (walker->pathPending() && frames < 10) {
    for (std::size_t i = 0; i < chasers.size(); ++i)  // a new point every frame
      chasers[i]->SetDestination(Vec3(static_cast<float>(frames % 7), 0, static_cast<float>(i) * 0.5f));
    app.Frame();
    frames++;
  }
  EXPECT_FALSE(walker->pathPending());
  EXPECT_LE(frames, 2);
}

TEST_F(NavTest, OccupiedDestinationIsStillReachedWithinOneUnit) {
  Floor();
  Build();
  NavAgent* sitter = Agent(Vec3(5, 0, 0), "Sitter");
  NavAgent* a = Agent(Vec3(-5, 0, 0));
  a->SetDestination(Vec3(5, 0, 0));
  ASSERT_TRUE(app.RunUntil(900, [&] { return !a->pathPending() && a->remainingDistance() < 1.0f; }));
  EXPECT_LT(Flat(a->transform()->position(), Vec3(5, 0, 0)), 1.0f);
  app.RunFrames(60);
  EXPECT_LT(Flat(a->transform()->position(), Vec3(5, 0, 0)), 1.0f);
  EXPECT_LT(a->remainingDistance(), 1.0f);
  EXPECT_GT(Flat(a->transform()->position(), sitter->transform()->position()), 0.5f);
}

TEST_F(NavTest, AWalkerStopsAgainstAnAgentStandingOnItsEnd) {
  Floor();
  Build();
  // It stands between the walker and the end, nearer the end than the two are wide.
  NavAgent* vip = Agent(Vec3(4.35f, 0, 0), "Vip");
  vip->priority = 10;
  NavAgent* a = Agent(Vec3(-5, 0, 0));
  a->SetDestination(Vec3(5, 0, 0));
  ASSERT_TRUE(app.RunUntil(600, [&] { return Arrived(a); }));
  EXPECT_LT(Flat(a->transform()->position(), vip->transform()->position()), 1.05f);  // against it
  EXPECT_GT(Flat(a->transform()->position(), Vec3(5, 0, 0)), 1.0f);
  EXPECT_LT(glm::distance(vip->transform()->position(), Vec3(4.35f, 0, 0)), 0.02f);
}

TEST_F(NavTest, AWalkerGoesRoundAnAgentStandingOnTheCornerOfItsPath) {
  Floor();
  Wall(Vec3(2, 1, -2), Vec3(4, 2, 4));
  Build();
  // Up along the wall's west face, round its north-west corner, to an end close by (no
  // avoidance there).
  const Vec3 from(-0.7f, 0, -5), to(0.8f, 0, 1.2f);
  std::vector<Vec3> c;
  ASSERT_EQ(nav.CalculatePath(from, to, c), NavPathStatus::Complete);
  ASSERT_GE(c.size(), 3u);
  NavAgent* vip = Agent(c[1], "Vip");
  vip->priority = 10;
  const Vec3 stands = vip->transform()->position();
  NavAgent* a = Agent(from);
  a->SetDestination(to);
  ASSERT_TRUE(app.RunUntil(900, [&] { return Arrived(a); }));
  EXPECT_LT(Flat(a->transform()->position(), to), 0.1f);
  EXPECT_LT(glm::distance(vip->transform()->position(), stands), 0.02f);
}

TEST_F(NavTest, StandingAgentIsNotShovedByALessImportantWalker) {
  Floor();
  Build();
  NavAgent* vip = Agent(Vec3(0, 0, 0), "Vip");
  vip->priority = 10;
  NavAgent* a = Agent(Vec3(-5, 0, 0));
  a->priority = 60;
  a->SetDestination(Vec3(0, 0, 0));
  app.RunFrames(240);
  EXPECT_LT(glm::distance(vip->transform()->position(), Vec3(0, 0, 0)), 0.02f);
  EXPECT_TRUE(Arrived(a));
}

TEST_F(NavTest, AgentsWalkingAtEachOtherPassWithoutOverlapping) {
  Floor();
  Build();
  NavAgent* a = Agent(Vec3(-6, 0, 0), "A");
  NavAgent* b = Agent(Vec3(6, 0, 0), "B");
  a->SetDestination(Vec3(6, 0, 0));
  b->SetDestination(Vec3(-6, 0, 0));
  float closest = 1e9f;
  ASSERT_TRUE(app.RunUntil(900, [&] {
    closest = std::min(closest, Flat(a->transform()->position(), b->transform()->position()));
    return Arrived(a) && Arrived(b);
  }));
  EXPECT_GT(closest, 0.8f);  // two radii of 0.5 give way to each other
}

// The crowd's step: what it spends on whom, and what it does to agents that meet.

TEST_F(NavTest, ALoneStandingAgentCostsTheStepNothingAndStaysBitStill) {
  Floor();
  Build();
  NavAgent* a = Agent(Vec3(1.3f, 0, -2.7f));
  app.RunFrames(2);
  const Vec3 before = a->transform()->position();
  for (int frame = 0; frame < 120; ++frame) {
    app.Frame();
    const CrowdStepStats& s = nav.LastCrowdStep();
    ASSERT_EQ(s.members, 1);
    ASSERT_EQ(s.moving + s.avoiding + s.separated + s.moved, 0) << frame;
  }
  const Vec3 after = a->transform()->position();
  EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
  EXPECT_EQ(a->velocity(), Vec3(0));
}

// Every agent's neighbours are the nearest others within its query range on its own floor,
// nearest first and level ones by slot, as a look at every pair finds them: also while agents
// pass one another along x, stand level in x, or the crowd changes between steps.
TEST_F(NavTest, CrowdNeighboursAreTheNearestInRangeWhateverTheOrderAlongX) {
  Floor();
  Build();
  CrowdStep step;
  ASSERT_TRUE(step.Init(16));
  constexpr int kAgents = 11;
  std::vector<dtCrowdAgent> agents(kAgents);
  for (dtCrowdAgent& ag : agents) {
    ag.active = true;
    ag.state = DT_CROWDAGENT_STATE_WALKING;
    ag.targetState = DT_CROWDAGENT_TARGET_NONE;
    ag.params = dtCrowdAgentParams{};
    ag.params.radius = 0.5f;
    ag.params.height = 2.0f;
    ag.params.collisionQueryRange = 3.0f;
    dtVset(ag.vel, 0, 0, 0);
    dtVset(ag.dvel, 0, 0, 0);
  }
  // Two rows 1.5 apart passing each other a quarter unit per step, spaced so that nobody
  // overlaps (nobody is pushed), level in x every few steps; the last agent stands a floor up.
  auto place = [&](int t) {
    for (int i = 0; i < 5; ++i) {
      dtVset(agents[i].npos, -5.0f + 1.25f * static_cast<float>(i) + 0.25f * static_cast<float>(t), 0, 0);
      dtVset(agents[5 + i].npos, 4.0f - 1.25f * static_cast<float>(i) - 0.25f * static_cast<float>(t), 0, 1.5f);
    }
    dtVset(agents[10].npos, 0, 5, 0.75f);
  };
  auto slotOf = [](int i) { return 15 - i; };
  for (int t = 0; t < 24; ++t) {
    SCOPED_TRACE(t);
    place(t);
    // One agent leaves for a few steps, and the crowd comes back in another order.
    std::vector<int> in;
    for (int i = 0; i < kAgents; ++i)
      if (!(t >= 6 && t < 9 && i == 3)) in.push_back(i);
    if (t >= 9 && t < 12) std::reverse(in.begin(), in.end());
    std::vector<CrowdStep::Member> members;
    for (int i : in) members.push_back({slotOf(i), &agents[static_cast<std::size_t>(i)]});
    step.Run(members, 1.0f / 60, nav.mesh().query(), nav.mesh().filter(), nav.mesh().version());
    ASSERT_EQ(step.stats().moved, 0);
    for (int i : in) {
      const dtCrowdAgent& a = agents[static_cast<std::size_t>(i)];
      std::vector<std::pair<float, int>> want;
      for (int j : in) {
        const dtCrowdAgent& b = agents[static_cast<std::size_t>(j)];
        if (j == i || std::fabs(a.npos[1] - b.npos[1]) >= 2.0f) continue;
        const float d2 = dtVdist2DSqr(a.npos, b.npos);
        if (d2 < 9.0f) want.push_back({d2, slotOf(j)});
      }
      std::sort(want.begin(), want.end());
      want.resize(std::min<std::size_t>(want.size(), DT_CROWDAGENT_MAX_NEIGHBOURS));
      ASSERT_EQ(a.nneis, static_cast<int>(want.size())) << "agent " << i;
      for (int k = 0; k < a.nneis; ++k) {
        EXPECT_EQ(a.neis[k].idx, want[static_cast<std::size_t>(k)].second) << "agent " << i << ", neighbour " << k;
        EXPECT_EQ(a.neis[k].dist, std::sqrt(want[static_cast<std::size_t>(k)].first)) << "agent " << i;
      }
    }
  }
}

TEST_F(NavTest, WalkersCrossingAtRightAnglesAvoidEachOther) {
  Floor();
  Build();
  NavAgent* a = Agent(Vec3(-6, 0, 0), "A");
  NavAgent* b = Agent(Vec3(0, 0, -6), "B");
  a->SetDestination(Vec3(6, 0, 0));
  b->SetDestination(Vec3(0, 0, 6));
  float closest = 1e9f;
  int avoided = 0;
  ASSERT_TRUE(app.RunUntil(900, [&] {
    closest = std::min(closest, Flat(a->transform()->position(), b->transform()->position()));
    avoided += nav.LastCrowdStep().avoiding;
    return Arrived(a) && Arrived(b);
  }));
  EXPECT_GT(avoided, 0);
  EXPECT_GT(closest, 0.9f);  // they steer apart rather than bump and get pushed
}

TEST_F(NavTest, OverlappingStandingAgentsArePushedApartEvenly) {
  Floor();
  Build();
  struct Case {
    const char* what;
    Vec3 second;
  } cases[] = {{"overlapping", Vec3(0.3f, 0, 0.1f)}, {"on the same spot", Vec3(0)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NavAgent* a = Agent(Vec3(0), "A");
    NavAgent* b = Agent(c.second, "B");
    const Vec3 mid = (a->transform()->position() + b->transform()->position()) * 0.5f;
    app.RunFrames(1);
    EXPECT_GT(nav.LastCrowdStep().separated, 0);
    app.RunFrames(60);
    const Vec3 pa = a->transform()->position(), pb = b->transform()->position();
    EXPECT_GT(Flat(pa, pb), 0.95f);  // radii of 0.5
    EXPECT_LT(Flat((pa + pb) * 0.5f, mid), 0.05f);  // each gives way by as much
    // Apart, they stand: nothing moves any more.
    app.RunFrames(1);
    EXPECT_EQ(nav.LastCrowdStep().moved, 0);
    scene.Destroy(a->sceneObject());
    scene.Destroy(b->sceneObject());
    app.RunFrames(1);
  }
}

// ---- regions and obstacles -----------------------------------------------------------------

// Two rooms joined by a corridor across a gap; the corridor is a region.
struct TwoRooms : NavTest {
  NavRegion* door = nullptr;
  void SetUp() override {
    Floor(Vec3(-8, 0, 0), Vec3(8, 0.2f, 8));
    Floor(Vec3(8, 0, 0), Vec3(8, 0.2f, 8));
    Floor(Vec3(0, 0, 0), Vec3(9, 0.2f, 2.5f));
    door = scene.CreateObject("Door")->AddComponent<NavRegion>();
    door->size = Vec3(3, 1, 4);
    Build();
  }
};

TEST_F(TwoRooms, ClosedRegionBlocksPathsUntilItReopens) {
  std::vector<Vec3> c;
  ASSERT_EQ(nav.CalculatePath(Vec3(-8, 0, 0), Vec3(8, 0, 0), c), NavPathStatus::Complete);
  NavAgent* a = Agent(Vec3(-8, 0, 0));
  door->Close();
  EXPECT_FALSE(nav.IsRegionOpen("Door"));
  EXPECT_EQ(nav.CalculatePath(Vec3(-8, 0, 0), Vec3(8, 0, 0), c), NavPathStatus::Partial);
  EXPECT_LT(c.back().x, -1.4f);
  for (int i : nav.Triangulation().indices) ASSERT_FALSE(std::fabs(nav.Triangulation().vertices[static_cast<std::size_t>(i)].x) < 1.4f);

  a->SetDestination(Vec3(8, 0, 0));
  app.RunFrames(300);
  EXPECT_EQ(a->pathStatus(), NavPathStatus::Partial);
  EXPECT_LT(a->transform()->position().x, -1.4f);  // waits at the closed door

  ASSERT_TRUE(nav.SetRegionOpen("Door", true));
  EXPECT_TRUE(door->open);
  EXPECT_EQ(nav.CalculatePath(Vec3(-8, 0, 0), Vec3(8, 0, 0), c), NavPathStatus::Complete);
  ASSERT_TRUE(app.RunUntil(600, [&] { return Arrived(a); }));  // and goes on once it opens
  EXPECT_EQ(a->pathStatus(), NavPathStatus::Complete);
  EXPECT_LT(Flat(a->transform()->position(), Vec3(8, 0, 0)), 0.01f);

  LogCapture logs;
  EXPECT_FALSE(nav.SetRegionOpen("Nowhere", false));
  EXPECT_TRUE(logs.Contains(LogLevel::Warning, "Nowhere"));
}

TEST_F(TwoRooms, ClosedRegionStaysClosedWhenItsTilesAreRebuilt) {
  door->Close();
  SceneObject* body = scene.CreateObject("StationBody");
  body->transform().SetPosition(Vec3(0, 0, 0.8f));  // on the corridor, beside the door's middle
  body->AddComponent<NavObstacle>()->size = Vec3(0.5f, 1, 0.3f);
  std::vector<Vec3> c;
  EXPECT_EQ(nav.CalculatePath(Vec3(-8, 0, 0), Vec3(8, 0, 0), c), NavPathStatus::Partial);
  door->Open();
  EXPECT_EQ(nav.CalculatePath(Vec3(-8, 0, 0), Vec3(8, 0, 0), c), NavPathStatus::Complete);
}

TEST_F(TwoRooms, ClosingARegionUnderAWalkerReroutesOrStopsIt) {
  NavAgent* a = Agent(Vec3(-8, 0, 0));
  a->SetDestination(Vec3(8, 0, 0));
  app.RunFrames(60);
  ASSERT_LT(a->transform()->position().x, -2.0f);
  door->Close();
  app.RunFrames(300);
  EXPECT_LT(a->transform()->position().x, -1.4f);
  EXPECT_TRUE(a->isOnNavMesh());
}

TEST_F(NavTest, ObstacleThatAppearsReroutesWalkersAndFreesTheWayWhenItGoes) {
  Floor();
  Build();
  NavAgent* a = Agent(Vec3(-8, 0, 0));
  a->SetDestination(Vec3(8, 0, 0));
  app.RunFrames(30);
  ASSERT_EQ(a->PathCorners().size(), 2u);  // straight across

  SceneObject* body = scene.CreateObject("StationBody");
  body->transform().SetPosition(Vec3(0, 0, 0));
  body->transform().SetEulerAngles(Vec3(0, 30, 0));
  auto* obstacle = body->AddComponent<NavObstacle>();
  obstacle->size = Vec3(2, 2, 12);
  obstacle->center = Vec3(0, 1, 0);
  app.Frame();
  EXPECT_GT(a->PathCorners().size(), 2u);
  Vec3 out;
  EXPECT_FALSE(nav.SamplePosition(Vec3(2.5f, 0, 4.33f), 0.3f, out));  // the far end, turned 30 degrees
  EXPECT_TRUE(nav.SamplePosition(Vec3(-2.5f, 0, 4.33f), 0.3f, out));  // not its mirror image
  std::vector<Vec3> c;
  ASSERT_EQ(nav.CalculatePath(Vec3(-8, 0, 0), Vec3(8, 0, 0), c), NavPathStatus::Complete);
  EXPECT_GT(PathLength(c), 17.0f);
  ASSERT_TRUE(app.RunUntil(900, [&] {
    // In the body's frame the walker never comes inside the footprint.
    Vec3 local = body->transform().InverseTransformPoint(a->transform()->position());
    EXPECT_FALSE(std::fabs(local.x) < 1.2f && std::fabs(local.z) < 6.2f) << local.x << " " << local.z;
    return Arrived(a);
  }));

  body->SetActive(false);
  ASSERT_EQ(nav.CalculatePath(Vec3(-8, 0, 0), Vec3(8, 0, 0), c), NavPathStatus::Complete);
  EXPECT_EQ(c.size(), 2u);
  body->SetActive(true);
  ASSERT_EQ(nav.CalculatePath(Vec3(-8, 0, 0), Vec3(8, 0, 0), c), NavPathStatus::Complete);
  EXPECT_GT(c.size(), 2u);
  scene.Destroy(body);
  ASSERT_EQ(nav.CalculatePath(Vec3(-8, 0, 0), Vec3(8, 0, 0), c), NavPathStatus::Complete);
  EXPECT_EQ(c.size(), 2u);
}

TEST_F(NavTest, ObstacleFollowsItsObjectAsItMovesAndGrows) {
  Floor();
  Build();
  SceneObject* body = scene.CreateObject("StationBody");
  body->transform().SetLocalScale(Vec3(0.1f));
  body->AddComponent<NavObstacle>()->size = Vec3(4, 2, 4);
  Vec3 out;
  app.Frame();
  EXPECT_TRUE(nav.SamplePosition(Vec3(1.5f, 0, 0), 0.1f, out));  // still small
  body->transform().SetLocalScale(Vec3(1));                       // a pop-in tween's end
  app.Frame();
  EXPECT_FALSE(nav.SamplePosition(Vec3(1.5f, 0, 0), 0.1f, out));
  body->transform().SetPosition(Vec3(-6, 0, 0));
  app.Frame();
  EXPECT_TRUE(nav.SamplePosition(Vec3(1.5f, 0, 0), 0.1f, out));
  EXPECT_FALSE(nav.SamplePosition(Vec3(-6, 0, 0), 0.1f, out));
}

TEST_F(NavTest, ObstacleAppearingOnAStandingAgentPushesItOut) {
  Floor();
  Build();
  NavAgent* a = Agent(Vec3(0.3f, 0, 0));
  SceneObject* body = scene.CreateObject("StationBody");
  body->AddComponent<NavObstacle>()->size = Vec3(2, 2, 2);
  app.Frame();
  ASSERT_TRUE(a->isOnNavMesh());
  Vec3 p = a->transform()->position();
  EXPECT_GE(std::max(std::fabs(p.x), std::fabs(p.z)), 1.0f + nav.settings().agentRadius - 0.05f);
  EXPECT_TRUE(a->SetDestination(Vec3(-8, 0, 0)));
  ASSERT_TRUE(app.RunUntil(600, [&] { return Arrived(a); }));
}

// ---- determinism and bad input -------------------------------------------------------------

// The 20 x 20 floor of NavTest, for tests that need an App of their own.
void BuildFloor(App& app) {
  SceneObject* floor = app.scene().CreateObject("Floor");
  floor->transform().SetPosition(Vec3(0, -0.1f, 0));
  auto* bc = floor->AddComponent<BoxCollider>();
  bc->size = Vec3(20, 0.2f, 20);
  bc->navWalkable = true;
  app.FinishSceneSetup();
}

std::vector<Vec3> RunCrowd() {
  App app;
  Scene& scene = app.scene();
  BuildFloor(app);
  std::vector<NavAgent*> agents;
  for (int i = 0; i < 12; ++i) {
    auto* a = scene.CreateObject("A")->AddComponent<NavAgent>();
    a->Warp(Vec3(-8 + static_cast<float>(i % 4), 0, -6 + static_cast<float>(i / 4) * 1.5f));
    a->SetDestination(Vec3(6 - static_cast<float>(i % 3), 0, 6 - static_cast<float>(i % 5)));
    agents.push_back(a);
  }
  app.RunFrames(240);
  std::vector<Vec3> out;
  for (auto* a : agents) out.push_back(a->transform()->position());
  return out;
}

TEST(NavDeterminism, SameInputsGiveTheSameMotion) {
  std::vector<Vec3> first = RunCrowd(), second = RunCrowd();
  ASSERT_EQ(first.size(), second.size());
  for (std::size_t i = 0; i < first.size(); ++i) EXPECT_EQ(first[i], second[i]) << i;
}

// Walkers that cross one another's way and push past one that stands, every frame's positions
// to the bit, with how many of them avoided and were pushed.
std::vector<float> RunEncounters() {
  App app;
  Scene& scene = app.scene();
  BuildFloor(app);
  std::vector<NavAgent*> agents;
  for (int i = 0; i < 6; ++i) {
    auto* a = scene.CreateObject("A")->AddComponent<NavAgent>();
    const float side = i % 2 ? 1.0f : -1.0f;
    a->Warp(i < 4 ? Vec3(side * 6, 0, static_cast<float>(i) * 0.4f) : Vec3(static_cast<float>(i) * 0.3f, 0, side * 6));
    a->SetDestination(i < 4 ? Vec3(-side * 6, 0, 1) : Vec3(0.5f, 0, -side * 6));
    agents.push_back(a);
  }
  scene.CreateObject("Stander")->AddComponent<NavAgent>()->Warp(Vec3(0.2f, 0, 0.6f));
  std::vector<float> out;
  int avoided = 0, pushed = 0;
  for (int frame = 0; frame < 300; ++frame) {
    app.Frame();
    avoided += app.nav().LastCrowdStep().avoiding;
    pushed += app.nav().LastCrowdStep().separated;
    for (auto* a : agents)
      for (int k = 0; k < 3; ++k) out.push_back(a->transform()->position()[k]);
  }
  out.push_back(static_cast<float>(avoided > 0));
  out.push_back(static_cast<float>(pushed > 0));
  return out;
}

TEST(NavDeterminism, EncountersGiveTheSameMotionToTheBit) {
  const std::vector<float> first = RunEncounters(), second = RunEncounters();
  ASSERT_EQ(first.size(), second.size());
  EXPECT_EQ(first[first.size() - 2], 1.0f) << "nobody avoided anybody";
  EXPECT_EQ(first.back(), 1.0f) << "nobody was pushed";
  EXPECT_EQ(std::memcmp(first.data(), second.data(), first.size() * sizeof(float)), 0);
}

TEST_F(NavTest, BadPositionsAndMissingMeshNeverBreakAnything) {
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  LogCapture logs;
  NavAgent* early = Agent(Vec3(0, 0, 0));
  Build();  // nothing walkable in the scene
  EXPECT_FALSE(nav.HasMesh());
  EXPECT_FALSE(early->isOnNavMesh());
  EXPECT_FALSE(early->SetDestination(Vec3(1, 0, 1)));
  EXPECT_TRUE(early->PathCorners().empty());
  EXPECT_EQ(early->pathStatus(), NavPathStatus::Invalid);
  std::vector<Vec3> c;
  Vec3 out;
  EXPECT_EQ(nav.CalculatePath(Vec3(0), Vec3(1), c), NavPathStatus::Invalid);
  EXPECT_FALSE(nav.SamplePosition(Vec3(0), 10, out));
  EXPECT_TRUE(nav.Triangulation().indices.empty());
  app.RunFrames(3);

  Floor();
  nav.Rebuild(scene);
  ASSERT_TRUE(early->isOnNavMesh());
  for (Vec3 bad : {Vec3(nan, 0, 0), Vec3(inf, 0, 0), Vec3(1e30f, 0, 1e30f), Vec3(-1e7f, 5e6f, 3)}) {
    early->SetDestination(bad);
    early->Move(bad);
    nav.CalculatePath(bad, Vec3(0), c);
    nav.CalculatePath(Vec3(0), bad, c);
    nav.SamplePosition(bad, 1e30f, out);
    nav.Raycast(bad, Vec3(0), &out);
    nav.Raycast(Vec3(0), bad, &out);
    app.Frame();
    for (const Vec3& p : early->PathCorners()) ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.z));
  }
  // A far destination still leads to the nearest point of the floor.
  ASSERT_TRUE(early->SetDestination(Vec3(1e30f, 0, 0)));
  app.Frame();
  EXPECT_EQ(early->pathStatus(), NavPathStatus::Partial);
  EXPECT_NEAR(early->destination().x, 10.0f - nav.settings().agentRadius, 0.2f);

  NavAgent* lost = Agent(Vec3(nan, 0, 0));
  EXPECT_FALSE(lost->isOnNavMesh());
  early->speed = nan;
  early->radius = -3;
  app.RunFrames(3);
  EXPECT_TRUE(std::isfinite(early->transform()->position().x));
}

}  // namespace
