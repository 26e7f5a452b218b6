/*
 * Tests the visible side of money: a pad that sends bills flying while a character stands on it, a
 * visitor's wallet that fills itself, and a text that rises and fades. The pad tests count the
 * pad's click actions, its sounds and the bills in flight, then change the player's movement or
 * position and compare the counts. Times are given in frames, 60 to the second.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/render/sprite_renderer.hpp"
#include "engine/ui/world_label.hpp"
#include "game/core/park_context.hpp"
#include "game/economy/money_effect.hpp"
#include "game/production/gen_money.hpp"
#include "game/stacks/station_fixture.hpp"
#include "game/stacks/text_effect.hpp"

namespace station_test {
namespace {

struct MoneyEffectTest : ParkTest {
  park::MoneyEffect* effect = nullptr;
  park::Character* player = nullptr;
  int actions = 0;
  int sounds = 0;
  engine::Connection moneySounds;

  // The starting money goes into the catalogue before the park is built, so that the park's record
  // begins with it. The player is created last, after the pad has had a frame, and the wait is
  // counted from there.
  void Build(double money) {
    catalogue->gameDataBase.money = money;
    scene.BeginBuild();
    BuildFrame();
    effect = MakeZone<park::MoneyEffect>("Pad", engine::Vec3(0, 0.5f, 0));
    effect->moneyPrefab = engine::Resources::TemplateStore().CreateObject("Bill");
    effect->onClick.Add([this] { actions++; });
    scene.EndBuild();
    moneySounds = park::ParkContext::Of(scene).playGetMoneySound.Connect([this](const engine::Vec3&) { sounds++; });
    app.RunFrames(1);
    player = MakeCharacter("Player");
  }
  // Counts by the clone name, which leaves out the template called "Bill".
  int FlyingBills() {
    int n = 0;
    for (auto& o : scene.Objects())
      if (o->IsAlive() && o->name == "Bill(Clone)") n++;
    return n;
  }
};

TEST_F(MoneyEffectTest, StandingStillSpendsOneStepPerPeriodAndWalkingPauses) {
  Build(1000);
  // Nothing is taken before the character has stood still for the pad's wait.
  app.RunFrames(29);
  EXPECT_EQ(actions, 0);
  EXPECT_EQ(FlyingBills(), 0);
  ASSERT_TRUE(app.RunUntil(60, [&] { return actions == 1; }));
  EXPECT_EQ(sounds, 1);
  app.RunFrames(60);  // one second: ten more periods, give or take the frame they end in
  EXPECT_GE(actions, 10);
  EXPECT_LE(actions, 11);
  EXPECT_EQ(sounds, actions);
  EXPECT_GE(FlyingBills(), 1);

  MoverOf(player)->moveDirection = engine::Vec3(0, 0, 1);
  app.RunFrames(20);
  // Twenty frames let the bills in flight land and the pad's pop settle before the count that must
  // then hold still is read.
  const int paused = actions;
  app.RunFrames(30);
  EXPECT_EQ(actions, paused);
  EXPECT_EQ(FlyingBills(), 0);
  EXPECT_EQ(effect->transform()->localScale(), effect->scaleFirst);  // back from its last pop
  EXPECT_EQ(effect->SpendCount(), 1u);  // paused, not ended

  // Standing again starts the wait over.
  MoverOf(player)->moveDirection = engine::Vec3(0);
  // After 28 frames there is still no action, so time stood before the walk is not credited; 20
  // frames later spending has resumed.
  app.RunFrames(28);
  EXPECT_EQ(actions, paused);
  app.RunFrames(20);
  EXPECT_GT(actions, paused);
  EXPECT_EQ(record().money.Value(), 1000);  // the trigger never spends by itself
}

// A balance of 0.4 rounds to 0, so there is nothing to spend although the balance is positive. The
// character still counts as a spender because it stands on the pad.
TEST_F(MoneyEffectTest, NothingFliesWithoutMoneyAfterRounding) {
  Build(0.4);
  app.RunFrames(60);
  EXPECT_EQ(actions, 0);
  EXPECT_EQ(FlyingBills(), 0);
  EXPECT_EQ(effect->SpendCount(), 1u);
}

TEST_F(MoneyEffectTest, LeavingStopsFurtherBillsWhileFlyingOnesLand) {
  Build(1000);
  ASSERT_TRUE(app.RunUntil(60, [&] { return actions == 2; }));
  ASSERT_GE(FlyingBills(), 1);
  player->transform()->SetPosition(engine::Vec3(40, 0, 0));
  app.RunFrames(3);
  // Leaving removes the spender, whereas walking on the pad merely pauses it and keeps the count
  // at 1.
  EXPECT_EQ(effect->SpendCount(), 0u);
  const int atExit = actions;
  app.RunFrames(30);
  EXPECT_EQ(actions, atExit);
  EXPECT_EQ(FlyingBills(), 0);
}

TEST_F(StationTest, AWalletHoldsSixBillsPlacedAtOnce) {
  engine::SceneObject* bill = engine::Resources::TemplateStore().CreateObject("Money");
  bill->AddComponent<park::SortObject>()->height = 0.05f;
  park::Character* visitor = MakeCharacter("Customer(Clone)", engine::Vec3(3, 0, 3));
  auto* wallet = visitor->sceneObject()->AddComponent<park::GenMoney>();
  wallet->moneyPrefab = bill;
  app.RunFrames(1);
  EXPECT_EQ(wallet->character.Get(), visitor);
  ASSERT_EQ(visitor->sortSlot->ObjectCount(), 6);
  park::SortObject* top = visitor->sortSlot->EndObject();
  // The first bill lies at height 0, so the sixth sits on five others: 5 * 0.05 = 0.25.
  EXPECT_EQ(top->transform()->localPosition(), engine::Vec3(0, 0.25f, 0));
}

struct TextEffectTest : StationTest {
  park::TextEffect* MakeText(bool withIcon) {
    engine::SceneObject* obj = scene.CreateObject("TextEffect");
    obj->transform().SetPosition(engine::Vec3(1, 2, 3));
    auto* effect = obj->AddComponent<park::TextEffect>();
    effect->text = scene.CreateObject("Text", &obj->transform())->AddComponent<engine::WorldLabel>();
    if (withIcon) effect->spriteRenderer = scene.CreateObject("Icon", &obj->transform())->AddComponent<engine::SpriteRenderer>();
    return effect;
  }
};

TEST_F(TextEffectTest, RisesFadesAndIsGoneAfterASecondAndAHalf) {
  for (const bool withIcon : {true, false}) {
    SCOPED_TRACE(withIcon);
    park::TextEffect* effect = MakeText(withIcon);
    // These references turn false once their object is destroyed, so the end of the effect can be
    // checked without touching a dead object.
    engine::Ref<engine::SceneObject> obj = effect->sceneObject();
    engine::Ref<engine::WorldLabel> label = effect->text;
    effect->Initialize("+15");
    EXPECT_EQ(label->text, "+15");

    // The frame counts add up to 27, 60, 88 and 92. The text climbs from y = 2 to 3 in the first
    // second, and the last two checks enclose the end at 1.5 s, which is frame 90.
    app.RunFrames(27);  // 0.45 s
    EXPECT_FLOAT_EQ(label->opacity, 1);
    app.RunFrames(33);  // 1 s
    EXPECT_NEAR(obj->transform().position().y, 3, 1e-4);
    EXPECT_LT(label->opacity, 1);
    ASSERT_TRUE(obj);
    app.RunFrames(28);  // 1.47 s
    EXPECT_TRUE(obj);
    app.RunFrames(4);  // 1.53 s
    EXPECT_FALSE(obj);
  }
}

}  // namespace
}  // namespace station_test
