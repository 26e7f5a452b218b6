#include "game/production/chip_factory.hpp"

#include <cmath>

#include "game/production/factory_animation.hpp"
#include "game/stacks/get_object_place.hpp"
#include "game/stacks/place_factory.hpp"
#include "tests/game/production/production_fixture.hpp"

namespace production_test {
namespace {

constexpr double kFrame = 1.0 / 60;

struct ChipFactoryTest : ProductionTest {
  park::SlotFactoryView* pad = nullptr;
  park::ChipFactory* factory = nullptr;
  park::GetObjectPlace* intake = nullptr;
  park::PlaceFactory* output = nullptr;
  park::SortSlot* in = nullptr;
  park::SortSlot* out = nullptr;
  engine::Label* inLabel = nullptr;
  engine::Label* outLabel = nullptr;

  void MakeFactory(const std::vector<FactoryLevel>& levels, int level) {
    pad = MakePad<park::SlotFactoryView>("Pad", FactoryTable(park::SlotData::Type::ChipFactory, levels), level);
    engine::SceneObject* body = scene.CreateObject("ChipMachine", &pad->sceneObject()->transform());
    factory = body->AddComponent<park::ChipFactory>();

    engine::SceneObject* intakeObj = scene.CreateObject("Intake", &body->transform());
    intakeObj->transform().SetLocalPosition(Vec3(-3, 0, 0));
    AddZone(intakeObj);
    intake = intakeObj->AddComponent<park::GetObjectPlace>();
    in = MakeStack(intakeObj, 2);
    intake->sortSlot = in;

    engine::SceneObject* outputObj = scene.CreateObject("PlaceMachine (Chips)", &body->transform());
    outputObj->transform().SetLocalPosition(Vec3(3, 0, 0));
    AddZone(outputObj);
    output = outputObj->AddComponent<park::PlaceFactory>();
    out = MakeStack(outputObj, 2);
    output->sortSlot = out;

    factory->getObjectPlace = intake;
    factory->placeFactory = output;
    factory->chipPrefab = chipTemplate;
    factory->boxStart = &Point(body, "BoxStart", Vec3(-1, 1, 0))->transform();
    factory->boxEnd = &Point(body, "BoxEnd", Vec3(0, 1, 0))->transform();
    factory->chipStart = &Point(body, "ChipStart", Vec3(0.5f, 1, 0))->transform();
    factory->chipEnd = &Point(body, "ChipEnd", Vec3(2, 1, 0))->transform();
    inLabel = MakeLabel(body, "InLabel");
    outLabel = MakeLabel(body, "OutLabel");
    factory->inIngredient = inLabel;
    factory->outIngredient = outLabel;
    factory->Initialize(pad);
  }
};

struct BatchPace {
  int chipCount;
  double spacing;
};

class ChipFactoryPace : public ChipFactoryTest, public ::testing::WithParamInterface<BatchPace> {};

TEST_P(ChipFactoryPace, OneBoxBecomesABatchAtTheStatedPace) {
  const BatchPace pace = GetParam();
  MakeFactory({{10, 20, pace.chipCount}, {10, 20, pace.chipCount}}, 1);
  app.RunFrames(150);
  EXPECT_TRUE(SpawnLog::born.empty()) << "an empty intake produces nothing";

  const double dropped = Now();
  Spawn(boxTemplate, in);
  ASSERT_TRUE(app.RunUntil(90, [&] { return in->ObjectCount() == 0; }));
  EXPECT_LE(Now() - dropped, 1.0 + kFrame) << "the box is taken within a second";
  const double taken = Now();
  SpawnLog::Reset();  // the box's own birth

  ASSERT_TRUE(app.RunUntil(600, [&] { return out->ObjectCount() == pace.chipCount; }));
  ASSERT_EQ(static_cast<int>(SpawnLog::born.size()), pace.chipCount);
  // Throw, travel, then one pause before the first item.
  EXPECT_NEAR(SpawnLog::born.front() - taken, 0.3 + 1.0 + pace.spacing, 2 * kFrame);
  for (std::size_t i = 1; i < SpawnLog::born.size(); ++i)
    EXPECT_NEAR(SpawnLog::born[i] - SpawnLog::born[i - 1], pace.spacing, 1.5 * kFrame) << "item " << i;
  // The last item travels one second before it drops into the output.
  EXPECT_NEAR(Now() - SpawnLog::born.back(), 1.0, 2 * kFrame);
  EXPECT_EQ(AliveNamed("Box(Clone)"), 0) << "the box is gone once it reached the machine's end";
  app.RunFrames(1);  // the labels follow every frame
  EXPECT_EQ(outLabel->text, std::to_string(pace.chipCount) + "/20");
  EXPECT_EQ(inLabel->text, "0/10");
}

INSTANTIATE_TEST_SUITE_P(Levels, ChipFactoryPace, ::testing::Values(BatchPace{5, 0.4}, BatchPace{10, 0.2}));

// The counts are for the picture: frames nobody sees leave them, the next drawn frame catches up.
TEST_F(ChipFactoryTest, LabelsFollowTheStacksOnDrawnFrames) {
  MakeFactory({{10, 20, 5}, {10, 20, 5}}, 1);
  app.RunFrames(1);
  EXPECT_EQ(outLabel->text, "0/20");
  app.drawing = false;
  Spawn(chipTemplate, out);
  app.RunFrames(3);
  EXPECT_EQ(out->ObjectCount(), 1);
  EXPECT_EQ(outLabel->text, "0/20");
  app.drawing = true;
  app.RunFrames(1);
  EXPECT_EQ(outLabel->text, "1/20");
  EXPECT_EQ(inLabel->text, "0/10");
}

// The press stamps and the gear turns a step for each item made, and both come back to rest;
// frames nobody sees make the items without moving either.
TEST_F(ChipFactoryTest, ThePressStampsAndTheGearTurnsForEveryItemOnDrawnFramesOnly) {
  MakeFactory({{10, 20, 2}, {10, 20, 2}}, 1);
  engine::SceneObject* body = factory->sceneObject();
  engine::SceneObject* press = Point(body, "Press", Vec3(0, 2.25f, 0));
  engine::SceneObject* gear = Point(body, "Gear", Vec3(0, 1.1f, 1));
  auto* animation = body->AddComponent<park::FactoryAnimation>();
  animation->press = press;
  animation->gears.emplace_back(gear);
  factory->factoryAnimation = animation;
  app.RunFrames(1);
  auto gearTurn = [&] { return glm::degrees(2.0f * std::acos(std::min(1.0f, std::abs(gear->transform().localRotation().w)))); };

  struct Case {
    bool drawing;
    float lowest;  // how far down the press went while the batch was made
    float turn;    // the gear's turn after the batch
  };
  for (const Case c : {Case{true, 2.25f - 0.14f, 90.0f}, Case{false, 2.25f, 90.0f}}) {
    SCOPED_TRACE(c.drawing ? "drawn" : "unseen");
    app.drawing = c.drawing;
    const int before = out->ObjectCount();
    Spawn(boxTemplate, in);
    float lowest = press->transform().localPosition().y;
    ASSERT_TRUE(app.RunUntil(600, [&] {
      lowest = std::min(lowest, press->transform().localPosition().y);
      return out->ObjectCount() == before + 2;
    }));
    app.RunFrames(30);
    EXPECT_NEAR(lowest, c.lowest, 0.01f);
    EXPECT_NEAR(press->transform().localPosition().y, 2.25f, 1e-4f) << "the press is back up";
    EXPECT_NEAR(gearTurn(), c.turn, 0.5f) << "two whole steps, or none unseen";
  }
}

TEST_F(ChipFactoryTest, WaitsOnAFullOutputAndDestroysItemsArrivingAfterItFilled) {
  MakeFactory({{10, 10, 5}, {10, 10, 5}}, 1);
  for (int i = 0; i < 8; ++i) Spawn(chipTemplate, out);
  Spawn(boxTemplate, in);
  Spawn(boxTemplate, in);
  SpawnLog::Reset();

  // First batch: items 1 and 2 fill the output; 3, 4 and 5 were already on their way and are
  // destroyed on arrival. The second box's batch then waits for room.
  app.RunFrames(8 * 60);
  EXPECT_EQ(out->ObjectCount(), 10);
  EXPECT_EQ(SpawnLog::born.size(), 5u);
  EXPECT_EQ(SpawnLog::destroyed, 2 + 3) << "two boxes and three late items";
  EXPECT_EQ(AliveNamed("Chip(Clone)"), 10);
  EXPECT_EQ(in->ObjectCount(), 0);

  // Room for one: the check counts only what lies in the output, so items keep coming one pause
  // apart until the first of them has landed; the rest are destroyed and the cycle waits again.
  park::SortObject* top = out->EndObject();
  out->RemoveObject(top);
  scene.Destroy(top->sceneObject());
  const double freed = Now();
  ASSERT_TRUE(app.RunUntil(120, [&] { return SpawnLog::born.size() == 6; }));
  EXPECT_NEAR(Now() - freed, 0.4, 2 * kFrame);
  ASSERT_TRUE(app.RunUntil(120, [&] { return out->ObjectCount() == 10; }));
  EXPECT_NEAR(Now() - freed, 0.4 + 1.0, 2 * kFrame);
  app.RunFrames(3 * 60);
  EXPECT_EQ(SpawnLog::born.size(), 9u);
  EXPECT_EQ(SpawnLog::destroyed, 5 + 1 + 3) << "the freed item and three more late ones";
  EXPECT_EQ(out->ObjectCount(), 10);
  EXPECT_EQ(AliveNamed("Chip(Clone)"), 10);
}

TEST_F(ChipFactoryTest, LevelSetsCapacitiesBatchAndLabelsAtOnce) {
  MakeFactory({{10, 10, 5}, {10, 10, 5}, {12, 20, 10}}, 1);
  EXPECT_EQ(intake->slotMax, 10);
  EXPECT_EQ(inLabel->text, "0/10");
  pad->slotData().level = 2;
  factory->UpdateInfo();
  EXPECT_EQ(intake->slotMax, 12);
  EXPECT_EQ(output->slotMax, 20);
  EXPECT_EQ(factory->chipCount, 10);
  EXPECT_FLOAT_EQ(factory->ChipGenTime(), 0.2f);
  EXPECT_EQ(inLabel->text, "0/12");
  EXPECT_EQ(outLabel->text, "0/20");
}

TEST_F(ChipFactoryTest, LevelBeyondTheTableUsesTheTopEntryAndWarnsOnce) {
  engine::LogCapture log;
  MakeFactory({{10, 10, 5}, {12, 20, 10}}, 7);
  factory->UpdateInfo();
  EXPECT_EQ(intake->slotMax, 12);
  EXPECT_EQ(output->slotMax, 20);
  EXPECT_EQ(factory->chipCount, 10);
  EXPECT_EQ(Warnings(log, "[ChipFactory]"), 1);
}

TEST_F(ChipFactoryTest, ZeroItemsPerBoxConsumesBoxesWithoutOutput) {
  MakeFactory({{10, 10, 0}, {10, 10, 0}}, 1);
  Spawn(boxTemplate, in);
  Spawn(boxTemplate, in);
  SpawnLog::Reset();
  app.RunFrames(6 * 60);
  EXPECT_EQ(in->ObjectCount(), 0);
  EXPECT_TRUE(SpawnLog::born.empty());
  EXPECT_EQ(SpawnLog::destroyed, 2);
}

}  // namespace
}  // namespace production_test
