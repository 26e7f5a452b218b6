/*
 * Checks where a player starts, given the saved coordinates and the walkable mesh, and that
 * quitting stores the position. Each test chooses its floor, saved values and start point first;
 * Restored() then finishes the scene setup and runs a frame, so everything must be in place before
 * it is called.
 */
#include "game/characters/player_position_saver.hpp"

#include <gtest/gtest.h>

#include "engine/engine.hpp"
#include "engine/nav/nav_agent.hpp"
#include "engine/nav/nav_region.hpp"
#include "engine/nav/nav_world.hpp"

namespace park {
namespace {

using engine::Vec3;

// A 20 x 20 floor (x and z from -10 to 10) with a closable area over x from 4 to 10.
struct PlayerPositionSaverTest : ::testing::Test {
  engine::App app;
  engine::Scene& scene = app.scene();
  engine::NavRegion* area = nullptr;

  void Floor() {
    auto* o = scene.CreateObject("Floor");
    // With a height of 0.2 this puts the walkable top at y = 0.
    o->transform().SetPosition(Vec3(0, -0.1f, 0));
    auto* b = o->AddComponent<engine::BoxCollider>();
    b->size = Vec3(20, 0.2f, 20);
    b->navWalkable = true;
    auto* r = scene.CreateObject("Area")->AddComponent<engine::NavRegion>();
    // Centre 7 and width 6 give the range from 4 to 10.
    r->center = Vec3(7, 0, 0);
    r->size = Vec3(6, 2, 20);
    area = r;
  }
  engine::SceneObject* Player(Vec3 start) {
    auto* o = scene.CreateObject("Player");
    o->transform().SetPosition(start);
    auto* agent = o->AddComponent<engine::NavAgent>();
    o->AddComponent<PlayerPositionSaver>()->agent = agent;
    return o;
  }
  // Writes the stored values directly, as if an earlier session had left them.
  void Save(Vec3 p) {
    app.prefs().SetFloat(PlayerPositionSaver::kKeyX, p.x);
    app.prefs().SetFloat(PlayerPositionSaver::kKeyY, p.y);
    app.prefs().SetFloat(PlayerPositionSaver::kKeyZ, p.z);
  }
  Vec3 Restored(engine::SceneObject* player) {
    app.FinishSceneSetup();
    app.Frame();
    return player->transform().position();
  }
  // Distance on the ground only; a small height offset from the agent does not count.
  static float Flat(Vec3 a, Vec3 b) { return glm::distance(engine::Vec2(a.x, a.z), engine::Vec2(b.x, b.z)); }
};

TEST_F(PlayerPositionSaverTest, FirstLaunchKeepsTheScenesStart) {
  Floor();
  auto* p = Player(Vec3(-2, 0, 1));
  EXPECT_LT(Flat(Restored(p), Vec3(-2, 0, 1)), 0.05f);
}

TEST_F(PlayerPositionSaverTest, SavedSpotOnTheMeshIsRestored) {
  Floor();
  Save(Vec3(2, 0, -3));
  auto* p = Player(Vec3(-2, 0, 1));
  EXPECT_LT(Flat(Restored(p), Vec3(2, 0, -3)), 0.05f);
}

// Only x is stored, and that is enough to restore: the missing y and z both read as 0, giving (1,
// 0, 0) and not the scene's start.
TEST_F(PlayerPositionSaverTest, MissingHeightReadsAsZero) {
  Floor();
  app.prefs().SetFloat(PlayerPositionSaver::kKeyX, 1);
  auto* p = Player(Vec3(-2, 0, 1));
  EXPECT_LT(Flat(Restored(p), Vec3(1, 0, 0)), 0.05f);
}

TEST_F(PlayerPositionSaverTest, SpotOffTheMeshGoesToTheNearestOpenPoint) {
  Floor();
  Save(Vec3(-14, 0, 2));
  auto* p = Player(Vec3(0, 0, 0));
  const Vec3 at = Restored(p);
  // The saved x of -14 is 4 outside the floor edge at -10; the limit of -8.5 leaves room for a
  // mesh that stops short of the edge.
  EXPECT_LT(at.x, -8.5f);
  EXPECT_NEAR(at.z, 2, 0.3f);
  EXPECT_TRUE(p->GetComponent<engine::NavAgent>()->isOnNavMesh());
}

TEST_F(PlayerPositionSaverTest, SpotInAClosedAreaGoesToItsEdge) {
  Floor();
  Save(Vec3(6, 0, 5));
  auto* p = Player(Vec3(-5, 0, 0));
  // Closed before the restore runs, so the saved x of 6 is no longer open and the player lands
  // just short of the area's edge at 4.
  area->Close();
  const Vec3 at = Restored(p);
  EXPECT_LT(at.x, 4.05f);
  EXPECT_GT(at.x, 2.5f);
  EXPECT_NEAR(at.z, 5, 0.3f);
}

// Floor() is not called, so there is no point to move the saved spot to.
TEST_F(PlayerPositionSaverTest, NoMeshAtAllKeepsTheStart) {
  Save(Vec3(6, 0, 5));
  auto* p = Player(Vec3(-5, 0, 0));
  EXPECT_LT(Flat(Restored(p), Vec3(-5, 0, 0)), 1e-4);
}

TEST_F(PlayerPositionSaverTest, QuitWritesThePosition) {
  Floor();
  auto* p = Player(Vec3(-2, 0, 1));
  Restored(p);
  p->transform().SetPosition(Vec3(3, 0, 4));
  app.Quit();
  // Compared with the transform and not with the literal 3 and 4, since the position may shift
  // slightly on the mesh. The fallback of -1 would expose a missing key.
  EXPECT_FLOAT_EQ(app.prefs().GetFloat(PlayerPositionSaver::kKeyX, -1), p->transform().position().x);
  EXPECT_FLOAT_EQ(app.prefs().GetFloat(PlayerPositionSaver::kKeyZ, -1), p->transform().position().z);
  EXPECT_TRUE(app.prefs().HasKey(PlayerPositionSaver::kKeyY));
}

}  // namespace
}  // namespace park
