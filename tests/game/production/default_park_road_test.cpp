// The default park's production: where its supply point, factories and machines stand, and the
// whole road of a box walked through them.
#include <gtest/gtest.h>

#include "game/economy/location.hpp"

#include <string>

#include "engine/engine.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/ui/label.hpp"
#include "game/characters/character.hpp"
#include "game/core/game.hpp"
#include "game/core/game_manager.hpp"
#include "game/core/game_resource.hpp"
#include "game/economy/park_links.hpp"
#include "game/economy/slot_view.hpp"
#include "game/production/box_factory.hpp"
#include "game/production/chip_factory.hpp"
#include "game/production/chip_machine.hpp"
#include "game/stacks/get_object_place.hpp"
#include "game/stacks/money_place.hpp"
#include "game/stacks/object_type.hpp"
#include "game/stacks/place_factory.hpp"
#include "game/stacks/sort_manager.hpp"
#include "game/stacks/sort_object.hpp"
#include "game/stacks/sort_slot.hpp"

namespace production_test {
namespace {

using engine::Vec3;

struct DefaultParkRoadTest : ::testing::Test {
  engine::App app;
  engine::Scene& scene = app.scene();
  park::Game* game = nullptr;

  DefaultParkRoadTest() {
    park::GameManager::SetState(park::GameState::None);
    park::GameResource::SetInstance(nullptr);
    park::SlotData::levelRaised = [](std::int32_t) {};
    park::ParkLinks::Clear();
    std::string error;
    EXPECT_TRUE(app.LoadScene("scenes/park.scene.json", &error)) << error;
    app.RunFrames(2);
    game = park::Game::Instance();
  }
  ~DefaultParkRoadTest() override {
    park::SlotData::levelRaised = nullptr;
    park::GameResource::SetInstance(nullptr);
    park::GameManager::SetState(park::GameState::None);
  }

  park::SlotView* Pad(const std::string& name) {
    engine::SceneObject* obj = scene.Find(name);
    return obj ? obj->GetComponent<park::SlotView>() : nullptr;
  }
  // A walking character made here, on the layer its kind uses in the park.
  park::Character* MakeCharacter(const std::string& name, const std::string& layer, Vec3 at) {
    engine::SceneObject* obj = scene.CreateObject(name);
    obj->layer = app.physics().LayerFromName(layer);
    obj->transform().SetPosition(at);
    obj->AddComponent<engine::Body>();
    auto* capsule = obj->AddComponent<engine::CapsuleCollider>();
    capsule->radius = 0.3f;
    capsule->height = 1.8f;
    capsule->center = Vec3(0, 0.9f, 0);
    engine::SceneObject* stackObj = scene.CreateObject("Stack", &obj->transform());
    auto* stack = stackObj->AddComponent<park::SortSlot>();
    stack->sortManagers.emplace_back(
        scene.CreateObject("Column", &stackObj->transform())->AddComponent<park::SortManager>());
    auto* character = obj->AddComponent<park::Character>();
    character->sortSlot = stack;
    return character;
  }
  static int Carried(park::Character* c, park::IngredientType type) {
    int n = 0;
    for (park::SortObject* item : c->sortSlot->SortObjects())
      if (park::ObjectType::IsOfType(item, type)) n++;
    return n;
  }
};

TEST_F(DefaultParkRoadTest, StationsStandUnderTheirPadsAndLockedOnesWait) {
  ASSERT_TRUE(game);
  engine::SceneObject* supply = scene.Find("PlaceMachine (Boxs)");
  ASSERT_TRUE(supply);
  ASSERT_TRUE(supply->GetComponent<park::BoxFactory>());
  ASSERT_EQ(game->getBoxPos.size(), 2u);
  ASSERT_TRUE(game->getBoxPos[0]);
  EXPECT_TRUE(supply->GetComponent<engine::BoxCollider>()->ContainsPoint(game->getBoxPos[0]->position() + Vec3(0, 0.5f, 0)))
      << "factory employees pick boxes inside the supply zone";

  // Factories are listed for their employees, a locked one as an inactive entry.
  ASSERT_EQ(game->chipFactorys.size(), 4u);
  park::ChipFactory* factory = game->chipFactorys[0].Get();
  ASSERT_TRUE(factory);
  park::SlotView* factoryPad = Pad("Pad0");
  ASSERT_TRUE(factoryPad);
  EXPECT_EQ(factory->sceneObject()->transform().parent(), factoryPad->transform());
  EXPECT_TRUE(factoryPad->Machines);
  EXPECT_EQ(factoryPad->g.Get(), factory->sceneObject());
  EXPECT_FALSE(factory->sceneObject()->activeInHierarchy());
  EXPECT_EQ(factory->placeFactory->sceneObject()->name, "PlaceMachine (Chips)");

  for (const char* name : {"Pad1", "Pad2"}) {
    SCOPED_TRACE(name);
    park::SlotView* pad = Pad(name);
    ASSERT_TRUE(pad && pad->g);
    EXPECT_TRUE(pad->Machines);
    EXPECT_EQ(pad->g->transform().parent(), pad->transform());
    auto* machine = pad->g->GetComponent<park::ChipMachine>();
    ASSERT_TRUE(machine);
    EXPECT_FALSE(pad->g->activeInHierarchy());
    EXPECT_TRUE(machine->moneyPlace);
  }

  // Buying the factory switches its body on at its level.
  factoryPad->Upgrade();
  EXPECT_TRUE(factory->sceneObject()->activeInHierarchy());
  EXPECT_EQ(factory->slotView.Get(), factoryPad);
  EXPECT_EQ(factory->getObjectPlace->slotMax, 8);
  EXPECT_EQ(factory->placeFactory->slotMax, 16);
  EXPECT_EQ(factory->chipCount, 2);
  EXPECT_EQ(factory->inIngredient->text, "0/8");
}

TEST_F(DefaultParkRoadTest, APlayerWalksTheWholeRoadOfABox) {
  ASSERT_TRUE(game);
  park::SlotView* factoryPad = Pad("Pad0");
  park::SlotView* machinePad = Pad("Pad1");
  ASSERT_TRUE(factoryPad && machinePad);
  // The machine pad opens a patch of the park that sends a reserve visitor in; this road is
  // walked with a visitor of the test's own.
  if (auto* patch = machinePad->GetComponent<park::Location>()) app.scene().Destroy(patch);
  factoryPad->Upgrade();
  machinePad->Upgrade();
  park::ChipFactory* factory = game->chipFactorys[0].Get();
  auto* machine = machinePad->g->GetComponent<park::ChipMachine>();
  ASSERT_TRUE(factory && machine);
  ASSERT_EQ(game->chipMachines.size(), 1u);
  const double balance = game->gameData.money.Value();

  // Boxes at the supply point.
  park::Character* player = MakeCharacter("Player", "Player", scene.Find("PlaceMachine (Boxs)")->transform().position());
  ASSERT_TRUE(app.RunUntil(10 * 60, [&] { return Carried(player, park::IngredientType::Box) == 3; }));

  // Into the factory's intake, out as chips.
  player->transform()->SetPosition(factory->getObjectPlace->transform()->position());
  ASSERT_TRUE(app.RunUntil(120, [&] { return player->sortSlot->ObjectCount() == 0; }));
  park::SortSlot* output = factory->placeFactory->sortSlot.Get();
  ASSERT_TRUE(app.RunUntil(20 * 60, [&] { return output->ObjectCount() == 6; }));
  player->transform()->SetPosition(factory->placeFactory->transform()->position());
  ASSERT_TRUE(app.RunUntil(120, [&] { return Carried(player, park::IngredientType::Chip) == 6; }));

  // A visitor at the machine (visitors walk in with their own loader): the player feeds it.
  park::Character* visitor = MakeCharacter("Customer(Clone)", "Visitor", machine->playPoint->position());
  engine::SceneObject* billTemplate = engine::Resources::LoadTemplate("templates/production/money_bill.json");
  ASSERT_TRUE(billTemplate);
  for (int i = 0; i < 6; ++i) {
    engine::SceneObject* bill = scene.Instantiate(*billTemplate, visitor->transform()->position(), engine::QuatIdentity());
    visitor->sortSlot->AddObjectNotEffect(bill->GetComponent<park::SortObject>());
  }
  machine->AddCharacter(visitor);
  app.RunFrames(1);
  EXPECT_FALSE(machine->ingredientInfo->text.empty());
  player->transform()->SetPosition(machine->transform()->TransformPoint(Vec3(0, 0, 0.65f)));
  ASSERT_TRUE(app.RunUntil(120, [&] { return machine->IsDone(); }));
  EXPECT_EQ(Carried(player, park::IngredientType::Chip), 4);

  // The game pays its bonus onto the pile, and the pile into the balance.
  machine->RemoveCharacter(visitor);
  park::SortSlot* pile = machine->moneyPlace->sortSlot.Get();
  ASSERT_TRUE(app.RunUntil(8 * 60, [&] { return pile->ObjectCount() == 6; }));
  player->transform()->SetPosition(machine->moneyPlace->transform()->position());
  ASSERT_TRUE(app.RunUntil(120, [&] { return pile->ObjectCount() == 0; }));
  auto catalogue = park::GameResource::Instance();
  ASSERT_TRUE(catalogue);
  auto* table = dynamic_cast<park::MachineResource*>(machinePad->slotResource());
  ASSERT_TRUE(table);
  EXPECT_DOUBLE_EQ(game->gameData.money.Value(), balance + table->levelDatas[1].bonus.Value());
}

}  // namespace
}  // namespace production_test
