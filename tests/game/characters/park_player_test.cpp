// The default park's player, camera and items, loaded from content and played headless.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/anim/animation_controller.hpp"
#include "engine/engine.hpp"
#include "engine/input/scripted_input_source.hpp"
#include "engine/nav/nav_agent.hpp"
#include "engine/render/camera.hpp"
#include "game/characters/camera_controller.hpp"
#include "game/characters/player_mover.hpp"
#include "game/core/game_manager.hpp"
#include "game/core/game_resource.hpp"
#include "game/core/settings.hpp"
#include "game/meta/daily_rewards_manager.hpp"
#include "game/stacks/character.hpp"
#include "game/stacks/character_animation.hpp"
#include "game/stacks/sort_object.hpp"
#include "game/stacks/sort_slot.hpp"

namespace park {
namespace {

using engine::Vec3;

// Loads the shipped park afresh for each test and keeps the player found in it. The app owns the
// scene, so the player pointer is good only as long as the app.
struct ParkPlayerTest : ::testing::Test {
  engine::App app;
  engine::SceneObject* player = nullptr;

  void SetUp() override {
    // Drops a catalogue left by an earlier test before the scene load asks for one.
    GameResource::SetInstance(nullptr);
    std::string err;
    ASSERT_TRUE(app.LoadScene("scenes/park.scene.json", &err)) << err;
    player = app.scene().Find("Player");
    ASSERT_NE(player, nullptr);
  }
  // Runs while the app member still exists, and clears the static state that the next test would
  // otherwise inherit.
  void TearDown() override {
    GameManager::SetState(GameState::None);
    GameResource::SetInstance(nullptr);
  }
};

TEST_F(ParkPlayerTest, PlayerIsSetUpForStationsAndTheTutorial) {
  EXPECT_EQ(player->tag, "Player");
  auto* character = player->GetComponent<Character>();
  ASSERT_NE(character, nullptr);
  EXPECT_EQ(character->type, park::CharacterData::Type::Player);
  EXPECT_GT(character->objectCountMax, 0);
  ASSERT_TRUE(character->sortSlot);
  EXPECT_FALSE(character->sortSlot->sortManagers.empty());
  ASSERT_TRUE(character->character) << "the player's model comes from the catalogue";
  EXPECT_TRUE(character->characterAnimation->animator);
  EXPECT_TRUE(character->characterAnimation->body);
  auto* mover = player->GetComponent<PlayerMover>();
  ASSERT_NE(mover, nullptr);
  EXPECT_EQ(mover->agent.Get(), player->GetComponent<engine::NavAgent>());
  EXPECT_EQ(mover->character.Get(), character);
  // The agent's place on the mesh and the Playing state are read only after the first frames have
  // run.
  app.RunFrames(2);
  EXPECT_TRUE(mover->agent->isOnNavMesh());
  EXPECT_NE(GameManager::Instance(), nullptr);
  EXPECT_TRUE(GameManager::IsState(GameState::Playing));
}

TEST_F(ParkPlayerTest, DragWalksThePlayerAndTheCameraFollows) {
  engine::Camera* camera = engine::Camera::Main();
  ASSERT_NE(camera, nullptr);
  auto* follow = camera->GetComponent<CameraController>();
  ASSERT_NE(follow, nullptr);
  EXPECT_EQ(follow->player.Get(), &player->transform());
  app.RunFrames(2);
  // The expected size is worked out for a 1080 by 1920 portrait screen and then scaled by the
  // controller's own factor, so changing the view scale in the content does not break the test.
  EXPECT_NEAR(camera->orthographicSize, CameraController::OrthographicSizeFor(1080, 1920) * follow->viewScale, 1e-4);
  // The greeting calendar is modal: a finger on it does not walk the player.
  ASSERT_NE(DailyRewardsManager::Instance(), nullptr);
  DailyRewardsManager::Instance()->ClosePopup();

  auto& input = app.input().UseScripted();
  // The script is timed in absolute frame numbers, so it starts from the next frame and not from
  // zero.
  const std::uint64_t now = app.time().frameCount + 1;
  // A drag of 100 pixels to the right over 5 frames, held for 120. The 130 frames run below cover
  // the whole gesture including the release.
  input.Finger(0, now).Press({540, 900}).DragTo({640, 900}, 5).Hold(120).Release();
  const Vec3 start = player->transform().position();
  const Vec3 cameraStart = camera->transform()->position();
  app.RunFrames(130);
  const Vec3 end = player->transform().position();
  EXPECT_GT(end.x - start.x, 5);  // dragged right: walked along +x
  EXPECT_NEAR(end.z, start.z, 0.05f);
  EXPECT_GT(camera->transform()->position().x - cameraStart.x, 4);
  // The camera follows over the ground only; its height must not change at all.
  EXPECT_FLOAT_EQ(camera->transform()->position().y, cameraStart.y);
  app.RunFrames(5);
  // With the finger lifted, the direction has to fall back to exactly zero, or the player would
  // keep walking.
  EXPECT_EQ(player->GetComponent<PlayerMover>()->moveDirection, Vec3(0));
  EXPECT_EQ(player->GetComponent<CharacterAnimation>()->GetInt("State"), 1);
}

// The walkable mesh is built when the park loads, before the bought stations' bodies are switched
// on: a body must still stop walkers, on a restart too, so a finger held towards a bought machine
// walks the player up to its cabinet and no further.
TEST(ParkBodiesTest, AHeldDragStopsAtABoughtMachine) {
  // This test has no fixture because the save must be set before the park loads, whereas
  // ParkPlayerTest loads it in SetUp. It therefore does its own resets here and at the end.
  GameResource::SetInstance(nullptr);
  engine::App app;
  auto catalogue = GameResource::Instance();
  ASSERT_TRUE(catalogue);
  GameData saved = catalogue->gameDataBase;
  ASSERT_GE(saved.slotDatas.size(), 2u);
  ASSERT_EQ(saved.slotDatas[1].type, SlotData::Type::ChipMachine);
  // Slot 1 was just checked to be a chip machine; level 1 marks it as bought.
  saved.slotDatas[1].level = 1;
  Settings::SetGameData(saved);
  app.prefs().SetInt("TrainingCompleted", 1);
  std::string err;
  ASSERT_TRUE(app.LoadScene("scenes/park.scene.json", &err)) << err;
  engine::SceneObject* player = app.scene().Find("Player");
  ASSERT_NE(player, nullptr);
  app.RunFrames(2);
  // The calendar may be absent here, so it is closed only if it exists. Left open, it would
  // swallow the finger.
  if (DailyRewardsManager* calendar = DailyRewardsManager::Instance()) calendar->ClosePopup();

  engine::SceneObject* machine = app.scene().FindByPath("Pad1/ChipSlotMachine");
  ASSERT_TRUE(machine && machine->activeInHierarchy()) << "the saved level switches the machine on";
  engine::SceneObject* cabinet = app.scene().FindByPath("Pad1/ChipSlotMachine/Cabinet");
  ASSERT_TRUE(cabinet);
  const engine::Bounds body = cabinet->GetComponent<engine::BoxCollider>()->bounds();
  const Vec3 centre = body.center();
  // In front of the machine (it faces -z), held towards its centre.
  auto* agent = player->GetComponent<engine::NavAgent>();
  // Subtracting centre.y puts the target at ground height, 3.5 units in front of the cabinet's
  // centre. Warp must succeed, since the walk has to start on the mesh.
  ASSERT_TRUE(agent->Warp(centre + Vec3(0, -centre.y, -3.5f)));
  engine::Camera* camera = engine::Camera::Main();
  ASSERT_NE(camera, nullptr);
  // The finger moves in screen space, so both ground points are projected and their difference
  // gives the drag direction that leads to the machine under this camera.
  const Vec3 a = camera->WorldToScreenPoint(player->transform().position());
  const Vec3 b = camera->WorldToScreenPoint(Vec3(centre.x, 0, centre.z));
  engine::Vec2 dir(b.x - a.x, b.y - a.y);
  // Guards the division below: two points that fall on the same pixel would give no direction.
  ASSERT_GT(std::hypot(dir.x, dir.y), 1.0f);
  dir /= std::hypot(dir.x, dir.y);

  auto& input = app.input().UseScripted();
  const engine::Vec2 press(540, 900);
  input.Finger(0, app.time().frameCount + 1).Press(press).DragTo(press + dir * 100.0f, 5).Hold(240).Release();
  float nearest = 1e9f;
  // Checked on every frame, because a player who passed through the cabinet and came out again
  // would look fine at the end. 250 frames outlast the press, the 5-frame drag and the 240-frame
  // hold.
  for (int frame = 0; frame < 250; ++frame) {
    app.Frame();
    const Vec3 p = player->transform().position();
    // Only x and z matter, and the comparisons are strict, so standing exactly against a side is
    // not inside.
    const bool inside = p.x > body.min.x && p.x < body.max.x && p.z > body.min.z && p.z < body.max.z;
    ASSERT_FALSE(inside) << "frame " << frame << ": the player stands in the cabinet at (" << p.x << ", " << p.z << ")";
    nearest = std::min(nearest, std::hypot(p.x - centre.x, p.z - centre.z));
  }
  // Shows that the walk took place: a player who never moved would also pass the inside check, but
  // would stay 3.5 units away.
  EXPECT_LT(nearest, 1.6f) << "the player walked up to the machine";
  EXPECT_LT(player->transform().position().z, body.min.z) << "and stayed in front of it";
  GameManager::SetState(GameState::None);
  GameResource::SetInstance(nullptr);
}

TEST_F(ParkPlayerTest, ItemsStackOnThePlayer) {
  app.RunFrames(2);
  auto* character = player->GetComponent<Character>();
  engine::SceneObject* box = engine::Resources::LoadTemplate("templates/items/box.json");
  ASSERT_NE(box, nullptr);
  std::vector<SortObject*> carried;
  for (int i = 0; i < 3; ++i) {
    auto* copy = app.scene().Instantiate(*box, Vec3(3, 0, 3), engine::QuatIdentity());
    carried.push_back(copy->GetComponent<SortObject>());
    // AddObject can refuse an item, so each one must be accepted for the height check below to
    // mean anything.
    ASSERT_TRUE(character->AddObject(carried.back()));
  }
  app.RunFrames(30);
  EXPECT_EQ(character->sortSlot->EndObject(), carried.back());
  const float h = carried[0]->height;
  // The first box lies at height 0, so the third lies two box heights up.
  EXPECT_NEAR(carried[2]->transform()->localPosition().y, 2 * h, 1e-4);
  EXPECT_EQ(character->characterAnimation->animator->GetFloat("Idle_Blend"), 1);
}

}  // namespace
}  // namespace park
