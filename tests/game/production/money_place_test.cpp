/*
 * Runs a pile of bills frame by frame and checks how a character in its zone empties it: the pace,
 * the money credited, the sound and the floating text. MakePile comes first, since it sets the
 * pile and stack the tests read; a character made at the origin afterwards stands in the zone and
 * sets the collecting going. Results are read from the stack's count, the live game record and
 * SpawnLog.
 */
#include "game/core/park_context.hpp"
#include "game/stacks/money_place.hpp"

#include <cmath>

#include "game/stacks/text_effect.hpp"
#include "tests/game/production/production_fixture.hpp"

namespace production_test {
namespace {

struct MoneyPlaceTest : ProductionTest {
  park::MoneyPlace* pile = nullptr;
  park::SortSlot* stack = nullptr;

  void MakePile(const std::vector<double>& values) {
    engine::SceneObject* obj = scene.CreateObject("MoneyPile");
    AddZone(obj);
    pile = obj->AddComponent<park::MoneyPlace>();
    stack = MakeStack(obj, 2);
    pile->sortSlot = stack;
    // The value is set before a frame runs, so the pile cannot collect a bill that still has its
    // default value.
    for (double v : values) Spawn(billTemplate, stack)->GetComponent<park::MoneyValue>()->value = v;
  }
  double Balance() const { return game->gameData.money; }
};

TEST_F(MoneyPlaceTest, TwelveBillsAreCollectedInTwelvePeriodsEachAddingItsValue) {
  std::vector<double> values;
  double total = 0;
  for (int i = 1; i <= 12; ++i) {
    values.push_back(i * 5.0);
    total += i * 5.0;
  }
  MakePile(values);
  int sounds = 0;
  engine::Connection heard = park::ParkContext::Of(scene).playGetMoneySound.Connect([&](const Vec3&) { sounds++; });
  const double before = Balance();
  app.RunFrames(30);
  EXPECT_EQ(stack->ObjectCount(), 12) << "nobody in the zone";

  MakeCharacter("Player", Vec3(0));
  const double start = Now();
  std::vector<double> balances;
  ASSERT_TRUE(app.RunUntil(180, [&] {
    // Notes a balance only when it changes: the starting one and one per bill make 13, and two
    // bills paid in the same frame would make fewer.
    if (balances.empty() || balances.back() != Balance()) balances.push_back(Balance());
    return stack->ObjectCount() == 0;
  }));
  EXPECT_NEAR(Now() - start, 1.2, 0.05) << "twelve periods of 0.1 s of physics steps";
  EXPECT_DOUBLE_EQ(Balance(), before + total);
  EXPECT_EQ(balances.size(), 13u) << "one bill per period";
  EXPECT_EQ(sounds, 12);
  // The stack can be empty while the last bills are still being thrown, so they get half a second
  // to go.
  app.RunFrames(30);
  EXPECT_EQ(AliveNamed("Money(Clone)"), 0) << "collected bills are destroyed";
}

TEST_F(MoneyPlaceTest, CollectingShowsOnePlusTextThatAddsUpAQuickRunOfBills) {
  MakePile({20, 20, 20, 20, 20});
  park::Character* player = MakeCharacter("Player", Vec3(0.5f, 0, 0));
  // The bill template carries no SpawnLog but the text template does, so born counts only texts
  // here.
  ASSERT_TRUE(app.RunUntil(60, [&] { return SpawnLog::born.size() == 1; }));
  park::TextEffect* text = scene.FindObjectOfType<park::TextEffect>();
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->text->text, "+20");
  EXPECT_NEAR(text->transform()->position().x, player->transform()->position().x, 0.05f);
  ASSERT_TRUE(app.RunUntil(120, [&] { return stack->ObjectCount() == 0; }));
  // One bill every 0.1 s is faster than a text can be read: the five add up in the first one.
  EXPECT_EQ(SpawnLog::born.size(), 1u);
  EXPECT_EQ(text->text->text, "+100");
  EXPECT_DOUBLE_EQ(Balance(), 100.0);

  // A bill half a second later gets a text of its own, beside the one still rising.
  app.RunFrames(30);
  Spawn(billTemplate, stack)->GetComponent<park::MoneyValue>()->value = 5;
  ASSERT_TRUE(app.RunUntil(60, [&] { return SpawnLog::born.size() == 2; }));
  park::TextEffect* second = nullptr;
  for (park::TextEffect* t : scene.FindObjectsOfType<park::TextEffect>())
    if (t != text) second = t;
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->text->text, "+5");
  EXPECT_GT(std::abs(second->transform()->position().x - text->transform()->position().x), 0.3f);
  EXPECT_DOUBLE_EQ(Balance(), 105.0);
}

TEST_F(MoneyPlaceTest, LeavingTheZoneStopsTheCollectionAtOnce) {
  MakePile(std::vector<double>(12, 1.0));
  park::Character* player = MakeCharacter("Player", Vec3(0));
  ASSERT_TRUE(app.RunUntil(120, [&] { return stack->ObjectCount() == 7; }));
  // The zone reaches 1 to each side of the pile, so x = 20 is well outside; the 90 frames that
  // follow would be enough to collect the remaining seven bills.
  player->transform()->SetPosition(Vec3(20, 0, 0));
  app.RunFrames(90);
  EXPECT_EQ(stack->ObjectCount(), 7);
  EXPECT_DOUBLE_EQ(Balance(), 5.0);
}

TEST_F(MoneyPlaceTest, ABillWithoutValueIsThrownAwayWithoutMoney) {
  MakePile({});
  engine::SceneObject* plain = scene.CreateObject("Paper");
  plain->AddComponent<park::SortObject>();
  // The Ref turns false once the object is destroyed, which the raw pointer could not tell.
  engine::Ref<engine::SceneObject> paper = plain;
  pile->Add(plain->GetComponent<park::SortObject>());
  ASSERT_EQ(stack->ObjectCount(), 1);
  MakeCharacter("Player", Vec3(0));
  ASSERT_TRUE(app.RunUntil(60, [&] { return stack->ObjectCount() == 0; }));
  app.RunFrames(30);
  EXPECT_FALSE(paper) << "thrown and destroyed";
  EXPECT_DOUBLE_EQ(Balance(), 0.0);
  EXPECT_TRUE(SpawnLog::born.empty()) << "no text";
}

}  // namespace
}  // namespace production_test
