/*
 * Runs stack stations in a small simulated park: intakes that take items off a carried stack,
 * outputs that hand them over, trash bins and a bin lid. A test either stands characters in a zone
 * and lets physics steps move the items, or calls Get, Put or Add itself when the exact sequence
 * matters. Results are read mostly from the item counts and order of the stacks. A step lasts 0.02
 * s, so the expected counts follow from the steps run.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/world_label.hpp"
#include "game/core/park_context.hpp"
#include "game/stacks/destroy_sort_object.hpp"
#include "game/stacks/destroy_sort_object_with_type.hpp"
#include "game/stacks/get_object_place.hpp"
#include "game/stacks/get_object_type_place.hpp"
#include "game/stacks/object_max_view.hpp"
#include "game/stacks/place_factory.hpp"
#include "game/stacks/station_fixture.hpp"
#include "game/stacks/trash_animation.hpp"

namespace station_test {
namespace {

using park::IngredientType;

// Taken dereferences the pointer that MakeIntake sets, so MakeIntake comes first. A second call
// replaces the pointer, and Taken then counts the newest intake.
struct StationsTest : StationTest {
  // An intake with its stack, and characters standing in its zone.
  park::GetObjectPlace* intake = nullptr;

  park::GetObjectPlace* MakeIntake() {
    intake = MakeZone<park::GetObjectPlace>("Intake");
    intake->sortSlot = MakeStack(intake->transform());
    return intake;
  }
  int Taken() const { return intake->sortSlot->ObjectCount(); }
};

// Counting runs from the first item to the eleventh, which leaves out the time before the zone
// first serves. One body adds 0.02 s per step, so ten items need 1.0 / 0.02 = 50 steps; two bodies
// add 0.04 s, so they need 25.
TEST_F(StationsTest, ZoneTimerServesOneItemPerPeriodAndRunsFasterWithTwoBodies) {
  struct Case {
    int bodies;
    std::uint64_t stepsForTenItems;  // 0.02 s steps
  };
  for (const Case c : {Case{1, 50}, Case{2, 25}}) {
    SCOPED_TRACE(c.bodies);
    MakeIntake();
    for (int i = 0; i < c.bodies; ++i) Fill(MakeCharacter("Player" + std::to_string(i))->sortSlot.Get(), 20);

    ASSERT_TRUE(app.RunUntil(600, [&] { return Taken() == 1; }));
    const std::uint64_t first = Steps();
    ASSERT_TRUE(app.RunUntil(600, [&] { return Taken() == 11; }));
    // One item per 0.1 s of steps with one body; the two bodies' steps add up on one timer.
    EXPECT_EQ(Steps() - first, c.stepsForTenItems);

    // The next case builds its zone at the same spot. Characters left standing there would add
    // their steps to its timer.
    for (auto* obj : scene.Roots()) scene.Destroy(obj);
    app.RunFrames(1);
  }
}

TEST_F(StationsTest, IntakeStopsAtCapacityAndGoesOnWhenAnItemLeaves) {
  MakeIntake()->slotMax = 3;
  park::Character* player = MakeCharacter("Player");
  Fill(player->sortSlot.Get(), 5);
  // Sixty steps are 1.2 s, time for twelve items at one per 0.1 s, so stopping at 3 with 2 still
  // carried comes from slotMax and not from the clock.
  RunSteps(60);
  EXPECT_EQ(Taken(), 3);
  EXPECT_EQ(player->sortSlot->ObjectCount(), 2);

  // EndObject returns the top item but leaves it on the stack; RemoveObject is what frees the
  // place. The 10 steps below span two periods, yet one item moves, since 2 + 1 fills the intake
  // again.
  park::SortObject* consumed = intake->sortSlot->EndObject();
  intake->sortSlot->RemoveObject(consumed);
  scene.Destroy(consumed->sceneObject());
  RunSteps(10);
  EXPECT_EQ(Taken(), 3);
  EXPECT_EQ(player->sortSlot->ObjectCount(), 1);
}

TEST_F(StationsTest, KindIntakeTakesTheHighestBoxEvenUnderAChip) {
  auto* place = MakeZone<park::GetObjectTypePlace>("BoxIntake");
  place->type = IngredientType::Box;
  place->sortSlot = MakeStack(place->transform());
  std::vector<engine::Vec3> played;
  engine::Connection heard =
      park::ParkContext::Of(scene).playGetObject.Connect([&](const engine::Vec3& p) { played.push_back(p); });

  park::Character* player = MakeCharacter("Player");
  park::SortSlot* carried = player->sortSlot.Get();
  park::SortObject* low = MakeItem("BoxLow", IngredientType::Box);
  park::SortObject* high = MakeItem("BoxHigh", IngredientType::Box);
  park::SortObject* chip = MakeItem("Chip", IngredientType::Chip);
  // With marked false the item gets no ObjectType, so the Box passed here goes unused and the
  // intake must leave the item alone.
  park::SortObject* unmarked = MakeItem("Plain", IngredientType::Box, false);
  for (park::SortObject* item : {low, high, chip, unmarked}) carried->AddObjectNotEffect(item);

  // From the bottom the stack is low, high, chip, unmarked. The first Get passes over the two on
  // top and takes high, the second takes low, and the remaining two keep their order.
  place->Get(carried);
  EXPECT_TRUE(place->sortSlot->SortObjects() == std::vector<park::SortObject*>{high});
  EXPECT_EQ(played.size(), 1u);

  place->Get(carried);
  place->Get(carried);  // nothing of the kind is left: no-op
  EXPECT_TRUE((place->sortSlot->SortObjects() == std::vector<park::SortObject*>{high, low}));
  EXPECT_TRUE((carried->SortObjects() == std::vector<park::SortObject*>{chip, unmarked}));
  EXPECT_EQ(played.size(), 2u);

  // A character carrying only chips is ignored.
  auto* chipsOnly = MakeStack(nullptr);
  Fill(chipsOnly, 2, "Chip", IngredientType::Chip);
  place->Get(chipsOnly);
  EXPECT_EQ(chipsOnly->ObjectCount(), 2);
}

// Put is called once per case on an output holding two items: a character that is served ends with
// 1 and leaves 1, a refused one ends with 0 and leaves 2.
TEST_F(StationsTest, OutputServesOnlyThePlayerAndTheEmployeeOfItsStage) {
  struct Case {
    const char* bottomItem;
    const char* character;
    bool takes;
  };
  const Case cases[] = {
      {"Box(Clone)", "Player", true},
      {"Box(Clone)", "BotFactory(Clone)", true},
      {"Box(Clone)", "BotMachine(Clone)", false},
      {"Box(Clone)", "Customer(Clone)", false},
      {"Chip(Clone)", "Player", true},
      {"Chip(Clone)", "BotMachine(Clone)", true},
      {"Chip(Clone)", "BotFactory(Clone)", false},
      {"Chip(Clone)", "Customer(Clone)", false},
      // The stage is read from names: a card output serves factory employees, not machine ones.
      {"Card(Clone)", "BotMachine(Clone)", false},
      {"Card(Clone)", "BotFactory(Clone)", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.bottomItem) + " / " + c.character);
    auto* output = MakeZone<park::PlaceFactory>("Output");
    output->sortSlot = MakeStack(output->transform());
    // The ingredient type is Box in all cases, even for items named Chip or Card, so the differing
    // results come from the names.
    output->sortSlot->AddObjectNotEffect(MakeItem(c.bottomItem, IngredientType::Box));
    // The stage follows the column's bottom item, whatever the top one is called.
    output->sortSlot->AddObjectNotEffect(MakeItem("Top", IngredientType::Box));
    park::Character* who = MakeCharacter(c.character);

    output->Put(who);
    EXPECT_EQ(who->sortSlot->ObjectCount(), c.takes ? 1 : 0);
    EXPECT_EQ(output->sortSlot->ObjectCount(), c.takes ? 1 : 2);
    scene.Destroy(output->sceneObject());
    scene.Destroy(who->sceneObject());
  }
}

TEST_F(StationsTest, OutputKeepsItsItemForAFullCharacterWhileTheLabelSaysMax) {
  auto* output = MakeZone<park::PlaceFactory>("Output");
  output->sortSlot = MakeStack(output->transform());
  Fill(output->sortSlot.Get(), 3);
  park::Character* player = MakeCharacter("Player", engine::Vec3(0), 2);
  auto* view = scene.CreateObject("MaxLabel")->AddComponent<park::ObjectMaxView>();
  view->character = player;
  view->text = view->sceneObject()->AddComponent<engine::WorldLabel>();

  app.RunFrames(1);
  EXPECT_EQ(view->text->text, "");
  RunSteps(40);
  app.RunFrames(1);
  EXPECT_EQ(player->sortSlot->ObjectCount(), 2);
  EXPECT_EQ(output->sortSlot->ObjectCount(), 1);
  EXPECT_EQ(view->text->text, "MAX");
}

TEST_F(StationsTest, AddOnAFullOutputDestroysTheIncomingItem) {
  auto* output = MakeZone<park::PlaceFactory>("Output");
  output->slotMax = 2;
  output->sortSlot = MakeStack(output->transform());
  // A Ref turns false once its object is destroyed, so the third item can still be checked after
  // Add has disposed of it.
  std::vector<engine::Ref<park::SortObject>> items;
  for (int i = 0; i < 3; ++i) items.emplace_back(MakeItem("Chip" + std::to_string(i), IngredientType::Chip));
  for (auto& item : items) output->Add(item.Get());
  EXPECT_TRUE(output->IsMax());
  EXPECT_EQ(output->sortSlot->ObjectCount(), 2);
  EXPECT_TRUE(items[0] && items[1]);
  EXPECT_FALSE(items[2]);
}

TEST_F(StationsTest, OutputCompletesItsTutorialStepOnlyAtThatStepAndOnAHandOver) {
  // Both lambdas capture by reference: changing step changes the answer the output gets on its
  // next Put, and completed counts its reports. This output reports at step 3.
  int step = 3;
  int completed = 0;
  park::ParkContext& park = park::ParkContext::Of(scene);
  engine::Connection asked = park.trainingQuestNumber.Connect([&] { return step; });
  engine::Connection told = park.trainingComplete.Connect([&] { completed++; });

  auto* output = MakeZone<park::PlaceFactory>("PlaceMachine (Chips)");
  output->sortSlot = MakeStack(output->transform());
  Fill(output->sortSlot.Get(), 3, "Chip(Clone)", IngredientType::Chip);
  park::Character* player = MakeCharacter("Player", engine::Vec3(0), 1);
  park::Character* visitor = MakeCharacter("Customer(Clone)");

  output->Put(visitor);  // refused
  EXPECT_EQ(completed, 0);
  step = 2;
  // This hand-over does happen and fills the player's single place, but at step 2 it is not
  // reported. That is why the next Put, at the right step, moves nothing.
  output->Put(player);  // wrong step
  EXPECT_EQ(completed, 0);
  step = 3;
  output->Put(player);  // the player is full
  EXPECT_EQ(completed, 0);
  player->sortSlot->RemoveObject(player->sortSlot->EndObject());
  output->Put(player);
  EXPECT_EQ(completed, 1);
}

TEST_F(StationsTest, TrashBinThrowsOnlyWhileTheCharacterStandsStill) {
  auto* point = scene.CreateObject("Opening");
  point->transform().SetPosition(engine::Vec3(0, 1, 0));
  auto* bin = MakeZone<park::DestroySortObject>("Trash");
  bin->point = point;
  auto* kindBin = MakeZone<park::DestroySortObjectWithType>("ChipTrash", engine::Vec3(30, 0, 0));
  kindBin->type = IngredientType::Chip;
  kindBin->point = point;

  park::Character* player = MakeCharacter("Player");
  Fill(player->sortSlot.Get(), 6);
  // TestMover does nothing in OnUpdate, so the character stays inside the zone although its
  // direction says it walks. The bin then has 50 steps, a full second, in which it must throw
  // nothing.
  MoverOf(player)->moveDirection = engine::Vec3(1, 0, 0);
  RunSteps(50);
  EXPECT_EQ(player->sortSlot->ObjectCount(), 6);

  MoverOf(player)->moveDirection = engine::Vec3(0);
  engine::Ref<park::SortObject> top = player->sortSlot->EndObject();
  RunSteps(5);
  EXPECT_EQ(player->sortSlot->ObjectCount(), 5);
  ASSERT_TRUE(top);  // thrown, still flying
  RunSteps(20);  // 0.4 s more: four throws
  EXPECT_EQ(player->sortSlot->ObjectCount(), 1);
  EXPECT_FALSE(top);  // destroyed when its flight ended

  // A character without a mover is ignored.
  park::Character* noMover = MakeCharacter("Crate", engine::Vec3(0));
  scene.Destroy(noMover->GetComponent<TestMover>());
  Fill(noMover->sortSlot.Get(), 2);
  RunSteps(20);
  EXPECT_EQ(noMover->sortSlot->ObjectCount(), 2);

  // The kind bin leaves the other kinds.
  park::Character* worker = MakeCharacter("Worker", engine::Vec3(30, 0, 0));
  // The box is added last and lies on top of the chips, so the bin has to reach under it. This
  // zone spans x = 28 to 32, clear of the first bin at the origin.
  Fill(worker->sortSlot.Get(), 2, "Chip", IngredientType::Chip);
  Fill(worker->sortSlot.Get(), 1, "Box", IngredientType::Box);
  RunSteps(30);
  ASSERT_EQ(worker->sortSlot->ObjectCount(), 1);
  EXPECT_TRUE(park::ObjectType::IsOfType(worker->sortSlot->EndObject(), IngredientType::Box));
}

TEST_F(StationsTest, LidOpensOnAnyEntryAndClosesOnTheFirstExit) {
  auto* anim = MakeZone<park::TrashAnimation>("Trash");
  engine::SceneObject* lid = scene.CreateObject("Lid", anim->transform());
  lid->transform().SetLocalPosition(engine::Vec3(0, 1, 0));
  anim->ani = &lid->transform();
  anim->target = engine::Vec3(0, 2, -1);

  park::Character* a = MakeCharacter("A", engine::Vec3(0));
  park::Character* b = MakeCharacter("B", engine::Vec3(0));
  // Forty frames give the lid time to finish its move. firstPos is the local position it had
  // before opening and the one it returns to.
  app.RunFrames(40);
  EXPECT_EQ(anim->firstPos, engine::Vec3(0, 1, 0));
  EXPECT_EQ(lid->transform().localPosition(), anim->target);

  a->transform()->SetPosition(engine::Vec3(50, 0, 0));
  app.RunFrames(40);
  EXPECT_EQ(lid->transform().localPosition(), anim->firstPos);  // b is still inside
  (void)b;
}

}  // namespace
}  // namespace station_test
