// The default park's player, camera and items, loaded from content and played headless.
#include <gtest/gtest.h>

#include "engine/anim/animation_controller.hpp"
#include "engine/engine.hpp"
#include "engine/input/scripted_input_source.hpp"
#include "engine/nav/nav_agent.hpp"
#include "engine/render/camera.hpp"
#include "game/characters/camera_controller.hpp"
#include "game/characters/character.hpp"
#include "game/characters/character_animation.hpp"
#include "game/characters/player_mover.hpp"
#include "game/core/game_manager.hpp"
#include "game/core/game_resource.hpp"
#include "game/meta/daily_rewards_manager.hpp"
#include "game/stacks/sort_object.hpp"
#include "game/stacks/sort_slot.hpp"

namespace park {
namespace {

using engine::Vec3;

struct ParkPlayerTest : ::testing::Test {
  engine::App app;
  engine::SceneObject* player = nullptr;

  void SetUp() override {
    GameResource::SetInstance(nullptr);
    std::string err;
    ASSERT_TRUE(app.LoadScene("scenes/park.scene.json", &err)) << err;
    player = app.scene().Find("Player");
    ASSERT_NE(player, nullptr);
  }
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
  EXPECT_NEAR(camera->orthographicSize, CameraController::OrthographicSizeFor(1080, 1920) * follow->viewScale, 1e-4);
  // The greeting calendar is modal: a finger on it does not walk the player.
  ASSERT_NE(DailyRewardsManager::Instance(), nullptr);
  DailyRewardsManager::Instance()->ClosePopup();

  auto& input = app.input().UseScripted();
  const std::uint64_t now = app.time().frameCount + 1;
  input.Finger(0, now).Press({540, 900}).DragTo({640, 900}, 5).Hold(120).Release();
  const Vec3 start = player->transform().position();
  const Vec3 cameraStart = camera->transform()->position();
  app.RunFrames(130);
  const Vec3 end = player->transform().position();
  EXPECT_GT(end.x - start.x, 5);  // dragged right: walked along +x
  EXPECT_NEAR(end.z, start.z, 0.05f);
  EXPECT_GT(camera->transform()->position().x - cameraStart.x, 4);
  EXPECT_FLOAT_EQ(camera->transform()->position().y, cameraStart.y);
  app.RunFrames(5);
  EXPECT_EQ(player->GetComponent<PlayerMover>()->moveDirection, Vec3(0));
  EXPECT_EQ(player->GetComponent<CharacterAnimation>()->GetInt("State"), 1);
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
    ASSERT_TRUE(character->AddObject(carried.back()));
  }
  app.RunFrames(30);
  EXPECT_EQ(character->sortSlot->EndObject(), carried.back());
  const float h = carried[0]->height;
  EXPECT_NEAR(carried[2]->transform()->localPosition().y, 2 * h, 1e-4);
  EXPECT_EQ(character->characterAnimation->animator->GetFloat("Idle_Blend"), 1);
}

}  // namespace
}  // namespace park
