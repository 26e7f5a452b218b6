/*
 * Drives a ChipMachine through whole games in a small built scene and checks what it takes from
 * carriers, what its label shows, when it pays and what it animates. In these tests AddCharacter
 * claims the machine and posts the requirements of the pad's level, carriers in the zone or direct
 * Get calls count them down, and RemoveCharacter frees the machine and starts the game and its
 * delayed pay-out. The fixture's MakeMachine has to run before anything else, since it fills the
 * pointers the tests read. Expected amounts follow from the level table: the bonus divided by the
 * visitor's bills.
 */
#include "game/production/chip_machine.hpp"

#include <algorithm>
#include <cmath>

#include "engine/anim/animation_controller.hpp"
#include "game/core/park_context.hpp"
#include "game/production/chip_machine_animation.hpp"
#include "game/stacks/money_place.hpp"
#include "tests/game/production/production_fixture.hpp"

namespace production_test {
namespace {

using Need = park::MachineResource::IngredientData;

// Gives the smallest rotation between two orientations, in degrees from 0 to 180. A quaternion and
// its negative describe the same rotation, hence the absolute value; the cap at 1 keeps acos from
// returning NaN when rounding pushes the dot product slightly above 1. For a quarter turn the dot
// product is about 0.707, acos gives 45 degrees, and doubling gives 90.
float AngleBetween(const engine::Quat& a, const engine::Quat& b) {
  const float d = std::min(1.0f, std::abs(glm::dot(a, b)));
  return glm::degrees(2.0f * std::acos(d));
}

// Holds one machine with its pad, money pile and label. The pointers stay null until MakeMachine
// runs, and the scene owns the objects behind them.
struct ChipMachineTest : ProductionTest {
  park::SlotMachineView* pad = nullptr;
  park::ChipMachine* machine = nullptr;
  park::MoneyPlace* pile = nullptr;
  engine::Label* label = nullptr;

  // The machine's zone is around the origin; its pile lies well apart at x = 10.
  void MakeMachine(const std::vector<MachineLevel>& levels, int level = 1) {
    pad = MakePad<park::SlotMachineView>("Pad", MachineTable(levels), level);
    engine::SceneObject* body = scene.CreateObject("Machine");
    AddZone(body, Vec3(3, 2, 3));
    machine = body->AddComponent<park::ChipMachine>();
    machine->point = &Point(body, "Point", Vec3(0, 1, 0))->transform();
    machine->playPoint = &Point(body, "PlayPoint", Vec3(0, 0, 1))->transform();
    label = MakeLabel(body, "Info");
    machine->ingredientInfo = label;

    engine::SceneObject* pileObj = scene.CreateObject("MoneyPile");
    pileObj->transform().SetPosition(Vec3(10, 0, 0));
    AddZone(pileObj);
    pile = pileObj->AddComponent<park::MoneyPlace>();
    pile->sortSlot = MakeStack(pileObj, 2);
    machine->moneyPlace = pile;
    // Initialize comes last, so the points, the label and the pile are already wired when the
    // machine is bound to its pad.
    machine->Initialize(pad);
  }

  // The visitor stands inside the machine's zone with its bills on its stack, so it is a possible
  // giver as well as the payer. Passing 0 makes a visitor with nothing to pay.
  park::Character* MakeVisitor(int bills) {
    park::Character* visitor = MakeCharacter("Customer(Clone)", Vec3(0, 0, 1));
    Give(visitor, billTemplate, bills);
    return visitor;
  }
};

const std::vector<Need> kThreeChipsTwoCards{Need(IngredientType::Chip, 3), Need(IngredientType::Card, 2)};

// Needs of 3 chips and 2 cards shrink by one each per period: 3/2, 2/1, 1/0, 0/0. The takes are
// therefore 2, 2 and 1 items, and a carrier with 5 of each keeps 2 chips and 3 cards.
TEST_F(ChipMachineTest, TakesThreeChipsAndTwoCardsInThreePeriodsOnlyWhileAVisitorPlays) {
  // Both table entries are the same, so the expected numbers do not depend on which entry a level
  // selects.
  MakeMachine({{kThreeChipsTwoCards, 60}, {kThreeChipsTwoCards, 60}});
  park::Character* player = MakeCharacter("Player", Vec3(0));
  Give(player, chipTemplate, 5);
  Give(player, cardTemplate, 5);
  park::SortSlot* carried = player->sortSlot.Get();

  app.RunFrames(60);
  EXPECT_EQ(carried->ObjectCount(), 10) << "no visitor, nothing taken";
  EXPECT_TRUE(machine->IsDone());
  EXPECT_FALSE(machine->HasCharacter());

  park::Character* visitor = MakeVisitor(6);
  machine->AddCharacter(visitor);
  EXPECT_TRUE(machine->HasCharacter());
  // Posting the requirements happens inside AddCharacter, so IsDone turns false without a frame
  // being run.
  EXPECT_FALSE(machine->IsDone());

  // Record every frame in which items were taken, and how many.
  std::vector<std::pair<double, int>> takes;
  int before = carried->ObjectCount();
  // The predicate does the recording as well as the stopping: it compares the stack with the count
  // from its previous call and stores the time and the drop. The final take is recorded before
  // IsDone is returned, so it is not lost.
  ASSERT_TRUE(app.RunUntil(120, [&] {
    const int now = carried->ObjectCount();
    if (now != before) takes.emplace_back(Now(), before - now);
    before = now;
    return machine->IsDone();
  }));
  ASSERT_EQ(takes.size(), 3u);
  EXPECT_EQ(takes[0].second, 2);
  EXPECT_EQ(takes[1].second, 2);
  EXPECT_EQ(takes[2].second, 1);
  // Half a frame of tolerance allows for rounding, while a period one whole frame too long or too
  // short fails.
  EXPECT_NEAR(takes[1].first - takes[0].first, 0.1, 0.5 * kFrame);
  EXPECT_NEAR(takes[2].first - takes[1].first, 0.1, 0.5 * kFrame);
  EXPECT_EQ(CountOf(carried, IngredientType::Chip), 2);
  EXPECT_EQ(CountOf(carried, IngredientType::Card), 3);
  EXPECT_EQ(visitor->sortSlot->ObjectCount(), 6) << "bills never match a requirement";

  app.RunFrames(30);
  EXPECT_EQ(carried->ObjectCount(), 5) << "a complete game takes nothing more";
  EXPECT_EQ(AliveNamed("Chip(Clone)"), 2) << "taken items are destroyed after their throw";
}

// Two carriers with 3 chips each face a need of 4. Each period takes one chip from each, so the
// count goes 4, 2, 0 and 2 of the 6 chips are left over.
TEST_F(ChipMachineTest, EveryCharacterInTheZoneGivesOneItemPerRequirementPerPeriod) {
  MakeMachine({{{Need(IngredientType::Chip, 4)}, 10}, {{Need(IngredientType::Chip, 4)}, 10}});
  park::Character* a = MakeCharacter("Player", Vec3(0.5f, 0, 0));
  park::Character* b = MakeCharacter("BotMachine(Clone)", Vec3(-0.5f, 0, 0));
  Give(a, chipTemplate, 3);
  Give(b, chipTemplate, 3);
  // The carriers are in place for two frames before any requirement exists, because the checks
  // below expect both to give in the very first period.
  app.RunFrames(2);
  machine->AddCharacter(MakeVisitor(6));
  ASSERT_TRUE(app.RunUntil(60, [&] { return a->sortSlot->ObjectCount() < 3; }));
  EXPECT_EQ(a->sortSlot->ObjectCount(), 2);
  EXPECT_EQ(b->sortSlot->ObjectCount(), 2);
  // Both deliveries of the period are already counted in the shared entry: 4 - 2 = 2.
  EXPECT_EQ(machine->IngredientDatas().front()->count, 2);
  ASSERT_TRUE(app.RunUntil(60, [&] { return machine->IsDone(); }));
  EXPECT_EQ(a->sortSlot->ObjectCount() + b->sortSlot->ObjectCount(), 2);

  // Leaving the zone ends the deliveries.
  machine->AddCharacter(MakeVisitor(6));
  // Both carriers are moved before another frame runs. They still hold two chips between them, so
  // a delivery made from outside the zone would lower the sum.
  a->transform()->SetPosition(Vec3(30, 0, 0));
  b->transform()->SetPosition(Vec3(-30, 0, 0));
  app.RunFrames(60);
  EXPECT_EQ(a->sortSlot->ObjectCount() + b->sortSlot->ObjectCount(), 2);
}

TEST_F(ChipMachineTest, RequirementsAreSharedEntriesThatOutliveTheList) {
  MakeMachine({{{Need(IngredientType::Chip, 2), Need(IngredientType::Card, 1)}, 30},
               {{Need(IngredientType::Chip, 2), Need(IngredientType::Card, 1)}, 30}});
  park::Character* visitor = MakeVisitor(6);
  machine->AddCharacter(visitor);
  // What a machine employee keeps while it serves the machine.
  std::shared_ptr<Need> chips = machine->IngredientDatas()[0];
  std::shared_ptr<Need> cards = machine->IngredientDatas()[1];

  // This stack belongs to no character. Handing it straight to Get makes each call one pass,
  // without waiting for periods or frames.
  engine::SceneObject* courier = scene.CreateObject("Courier");
  park::SortSlot* stack = MakeStack(courier, 2);
  for (int i = 0; i < 2; ++i) Spawn(chipTemplate, stack);
  Spawn(cardTemplate, stack);

  // One pass serves every requirement, also after the first one leaves the list.
  machine->Get(stack);
  EXPECT_EQ(chips->count, 1);
  EXPECT_EQ(cards->count, 0);
  // The card entry reached zero and left the list, yet the pointer kept above can still read its
  // 0. The chip entry that remains is the same object as before, not a copy.
  ASSERT_EQ(machine->IngredientDatas().size(), 1u);
  EXPECT_EQ(machine->IngredientDatas()[0], chips);

  machine->Get(stack);
  EXPECT_EQ(chips->count, 0);
  EXPECT_TRUE(machine->IsDone());
  EXPECT_EQ(stack->ObjectCount(), 0);

  // A new game posts fresh entries; the old ones keep what they last said.
  machine->RemoveCharacter(visitor);
  machine->AddCharacter(MakeVisitor(6));
  ASSERT_EQ(machine->IngredientDatas().size(), 2u);
  // The fresh entry starts at 2 again although the old one ended at 0, so counting down must work
  // on copies and leave the level table as it was.
  EXPECT_NE(machine->IngredientDatas()[0], chips);
  EXPECT_EQ(machine->IngredientDatas()[0]->count, 2);
  EXPECT_EQ(chips->count, 0);
}

TEST_F(ChipMachineTest, LabelListsWhatIsStillNeededWithInlineIcons) {
  MakeMachine({{kThreeChipsTwoCards, 60}, {kThreeChipsTwoCards, 60}});
  const std::string chip = "<sprite=\"ChipLogo\" index=0>";
  const std::string card = "<sprite=\"CardLogo\" index=0>";
  struct Case {
    std::vector<Need> needs;
    std::string text;
  };
  // Each entry is written as icon, two spaces, count, two spaces. Box has no icon, so its text
  // starts directly with the spaces, and an empty list gives an empty text.
  const std::vector<Case> cases{
      {{Need(IngredientType::Chip, 3), Need(IngredientType::Card, 2)}, chip + "  3  " + card + "  2  "},
      {{Need(IngredientType::Card, 1)}, card + "  1  "},
      {{Need(IngredientType::Chip, 12)}, chip + "  12  "},
      {{Need(IngredientType::Box, 2)}, "  2  "},
      {{}, ""},
  };
  for (const Case& c : cases) {
    machine->ingredientDatas.clear();
    // Each need is copied into a new shared entry, which keeps the machine's list separate from
    // the case table.
    for (const Need& n : c.needs) machine->ingredientDatas.push_back(std::make_shared<Need>(n));
    machine->UpdateText();
    EXPECT_EQ(label->text, c.text);
    EXPECT_EQ(label->sceneObject()->activeSelf(), !c.needs.empty()) << c.text;
  }
  EXPECT_EQ(park::ChipMachine::GetIcon(IngredientType::Chip), chip);
  EXPECT_EQ(park::ChipMachine::GetIcon(IngredientType::Card), card);
  EXPECT_EQ(park::ChipMachine::GetIcon(IngredientType::Box), "");

  // Every frame: the label follows the game and hides when the last requirement is met.
  machine->ingredientDatas.clear();
  park::Character* visitor = MakeVisitor(6);
  machine->AddCharacter(visitor);
  // UpdateText is not called here; the machine's own frame has to refresh the label.
  app.RunFrames(1);
  EXPECT_EQ(label->text, chip + "  3  " + card + "  2  ");
  EXPECT_TRUE(label->sceneObject()->activeSelf());
  park::Character* player = MakeCharacter("Player", Vec3(0));
  Give(player, chipTemplate, 3);
  Give(player, cardTemplate, 2);
  ASSERT_TRUE(app.RunUntil(120, [&] { return machine->IsDone(); }));
  app.RunFrames(1);
  EXPECT_EQ(label->text, "");
  EXPECT_FALSE(label->sceneObject()->activeSelf());
}

// A label on the machine's own object, or on an object the machine hangs below, is switched on
// and off by itself: hiding it must never switch the machine off. It follows every change, the
// first frame included, whatever state it was left in.
TEST_F(ChipMachineTest, LabelSharingTheMachinesTreeIsSwitchedNotTheObject) {
  MakeMachine({{kThreeChipsTwoCards, 60}});
  engine::SceneObject* body = machine->sceneObject();
  engine::SceneObject* stand = scene.CreateObject("Stand");
  body->transform().SetParent(&stand->transform());
  // When the label sits on the stand, switching off the stand's object would also make the machine
  // below it inactive, so both holders need the check on the body.
  for (engine::SceneObject* holder : {body, stand}) {
    engine::Label* own = holder->AddComponent<engine::Label>();
    machine->ingredientInfo = own;
    for (const bool startEnabled : {true, false}) {
      own->SetEnabled(startEnabled);
      // The first update meets a label that is on in one round and already off in the other. The
      // rest of the sequence goes off to on, stays on, and goes on to off, so repeated states are
      // covered as well as changes.
      for (const bool needs : {false, true, true, false}) {
        machine->ingredientDatas.clear();
        if (needs) machine->ingredientDatas.push_back(std::make_shared<Need>(IngredientType::Chip, 2));
        machine->UpdateText();
        EXPECT_EQ(own->enabled(), needs) << holder->name;
        EXPECT_TRUE(body->activeInHierarchy()) << holder->name;
      }
    }
  }
}

// The value per bill is fixed as soon as RemoveCharacter runs: a bonus of 60 over 6 bills is 10.
// The bills themselves move later, and each must carry that value on the pile.
TEST_F(ChipMachineTest, VisitorsBillsMoveToThePileSevenSecondsAfterTheGameStarts) {
  MakeMachine({{kThreeChipsTwoCards, 60}, {kThreeChipsTwoCards, 60}});
  park::Character* visitor = MakeVisitor(6);
  machine->AddCharacter(visitor);
  machine->ingredientDatas.clear();  // as if fed
  const double start = Now();
  machine->RemoveCharacter(visitor);
  EXPECT_FALSE(machine->HasCharacter()) << "the machine is free at once";
  EXPECT_DOUBLE_EQ(machine->moneyValue, 10.0);

  park::SortSlot* stack = pile->sortSlot.Get();
  int seenBefore = 0;
  ASSERT_TRUE(app.RunUntil(9 * 60, [&] {
    if (stack->ObjectCount() == 6) return true;
    // Keeps the largest count seen before the stack is full. If bills arrived over several frames,
    // this would end above 0.
    seenBefore = std::max(seenBefore, stack->ObjectCount());
    return false;
  }));
  EXPECT_NEAR(Now() - start, 7.0, 1.5 * kFrame);
  EXPECT_EQ(seenBefore, 0) << "all six bills leave the visitor in the same frame";
  EXPECT_EQ(visitor->sortSlot->ObjectCount(), 0);
  for (park::SortObject* bill : stack->SortObjects()) EXPECT_DOUBLE_EQ(bill->GetComponent<park::MoneyValue>()->value, 10.0);
}

// Dividing the bonus of 60 by zero bills would give infinity, so the value of 10 set for the first
// visitor has to survive the second game until its bills are paid.
TEST_F(ChipMachineTest, AVisitorWithoutBillsLeavesThePendingPayOutsValueAlone) {
  MakeMachine({{kThreeChipsTwoCards, 60}, {kThreeChipsTwoCards, 60}});
  park::Character* first = MakeVisitor(6);
  machine->AddCharacter(first);
  // The requirements are still open here and the pay-out is expected all the same: RemoveCharacter
  // does not wait for them to be met.
  machine->RemoveCharacter(first);
  app.RunFrames(60);

  // The next visitor claims the machine during the pending pay-out and carries nothing.
  park::Character* empty = MakeVisitor(0);
  machine->AddCharacter(empty);
  machine->RemoveCharacter(empty);
  EXPECT_DOUBLE_EQ(machine->moneyValue, 10.0);

  park::SortSlot* stack = pile->sortSlot.Get();
  ASSERT_TRUE(app.RunUntil(9 * 60, [&] { return stack->ObjectCount() == 6; }));
  for (park::SortObject* bill : stack->SortObjects()) {
    const double value = bill->GetComponent<park::MoneyValue>()->value;
    EXPECT_TRUE(std::isfinite(value));
    EXPECT_DOUBLE_EQ(value, 10.0);
  }
  // The second game began one second after the first, so a pay-out of its own would fall due
  // around the end of these 60 frames. The pile must stay at six.
  app.RunFrames(60);
  EXPECT_EQ(stack->ObjectCount(), 6);
}

TEST_F(ChipMachineTest, AGameStartPlaysTheAnimationsAndCompletesTutorialStepFour) {
  MakeMachine({{kThreeChipsTwoCards, 60}, {kThreeChipsTwoCards, 60}});
  engine::SceneObject* body = machine->sceneObject();
  auto* controller = body->AddComponent<engine::AnimationController>();
  machine->anim = controller;
  engine::SceneObject* reel = Point(body, "Reel", Vec3(0, 1, 0));
  engine::SceneObject* lever = Point(body, "Lever", Vec3(1, 1, 0));
  lever->transform().SetLocalEulerAngles(Vec3(10, 0, 0));
  auto* animation = body->AddComponent<park::ChipMachineAnimation>();
  animation->circles = {reel};
  animation->holder = lever;
  machine->chipMachineAnimation = animation;
  int stepsCompleted = 0;
  int step = 3;
  park::ParkContext& park = park::ParkContext::Of(scene);
  // The handlers capture the locals by reference, so setting step to 4 further down changes the
  // answer the machine gets without connecting again.
  engine::Connection asked = park.trainingQuestNumber.Connect([&] { return step; });
  engine::Connection told = park.trainingComplete.Connect([&] { stepsCompleted++; });
  // The animation needs this frame to record the lever's resting angle of 10 degrees, from which
  // the pull is measured.
  app.RunFrames(1);
  EXPECT_NEAR(animation->rHolder.x, 10, 1e-3);

  park::Character* visitor = MakeVisitor(6);
  machine->AddCharacter(visitor);
  machine->RemoveCharacter(visitor);
  EXPECT_EQ(stepsCompleted, 0) << "only step 4 is completed by a game";
  EXPECT_TRUE(controller->IsTriggerSet("Play"));

  // The lever is pulled 45 degrees in 0.2 s and springs back in as long; the reel turns once.
  app.RunFrames(11);
  EXPECT_LT(AngleBetween(lever->transform().localRotation(), engine::QuatFromEuler(Vec3(10 - 45, 0, 0))), 1.0f);
  // A finished full turn looks the same as no turn at all, so the reel has to be caught on the
  // way; the check after the animation alone would prove nothing.
  EXPECT_GT(AngleBetween(reel->transform().localRotation(), engine::Quat(1, 0, 0, 0)), 60.0f) << "mid-turn";
  app.RunFrames(61);
  EXPECT_LT(AngleBetween(lever->transform().localRotation(), engine::QuatFromEuler(Vec3(10, 0, 0))), 0.1f);
  EXPECT_LT(AngleBetween(reel->transform().localRotation(), engine::Quat(1, 0, 0, 0)), 0.1f);

  step = 4;
  park::Character* next = MakeVisitor(6);
  machine->AddCharacter(next);
  machine->RemoveCharacter(next);
  EXPECT_EQ(stepsCompleted, 1);
}

// Level 9 lies past a table of two entries, so the last one applies: 3 chips, 2 cards and a bonus
// of 60, which makes 10 per bill. The first entry would give one requirement and a value of 1.
TEST_F(ChipMachineTest, LevelBeyondTheTableUsesTheTopEntryAndWarnsOnce) {
  // Capturing starts before the machine is built, so a warning given during Initialize counts too.
  // Several steps below depend on the level, and together they may warn just once.
  engine::LogCapture log;
  MakeMachine({{{Need(IngredientType::Chip, 1)}, 6}, {kThreeChipsTwoCards, 60}}, 9);
  park::Character* visitor = MakeVisitor(6);
  machine->AddCharacter(visitor);
  ASSERT_EQ(machine->IngredientDatas().size(), 2u);
  EXPECT_EQ(machine->IngredientDatas()[0]->count, 3);
  EXPECT_FLOAT_EQ(machine->GetBonus(), 60.0f);
  machine->RemoveCharacter(visitor);
  EXPECT_DOUBLE_EQ(machine->moneyValue, 10.0);
  EXPECT_EQ(Warnings(log, "[ChipMachine]"), 1);
}

}  // namespace
}  // namespace production_test
