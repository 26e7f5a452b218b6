// The production templates and level tables as the park ships them.
#include <string>
#include <vector>

#include "engine/render/mesh_renderer.hpp"
#include "engine/render/model.hpp"
#include "game/core/factory_resource.hpp"
#include "game/core/machine_resource.hpp"
#include "game/production/box_factory.hpp"
#include "game/production/chip_factory.hpp"
#include "game/production/chip_machine.hpp"
#include "game/production/chip_machine_animation.hpp"
#include "game/production/factory_animation.hpp"
#include "game/stacks/get_object_place.hpp"
#include "game/stacks/money_place.hpp"
#include "game/stacks/place_factory.hpp"
#include "tests/game/production/production_fixture.hpp"

namespace production_test {
namespace {

// Loads a template and records a failure with its path and the loader's error when there is none.
// The failure does not stop the test and null is returned, so callers assert the pointer before
// using it.
engine::SceneObject* Template(const std::string& path) {
  std::string error;
  engine::SceneObject* t = engine::Resources::LoadTemplate(path, &error);
  EXPECT_NE(t, nullptr) << path << ": " << error;
  return t;
}

TEST(ProductionContentTest, ItemTemplatesCarryTheirKindAndNamesLetMachineEmployeesCollectCards) {
  engine::App app;
  struct Case {
    const char* path;
    const char* name;
    IngredientType type;
    bool machineIngredient;
  };
  for (const Case& c : {Case{"templates/production/box.json", "Box", IngredientType::Box, false},
                        Case{"templates/production/chip.json", "Chip", IngredientType::Chip, true},
                        Case{"templates/production/chip_card.json", "ChipCard", IngredientType::Card, true}}) {
    // Names the template in the failures below. An ASSERT that fails leaves the whole test, so the
    // templates after it go unchecked.
    SCOPED_TRACE(c.path);
    engine::SceneObject* t = Template(c.path);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->name, c.name);
    ASSERT_NE(t->GetComponent<park::ObjectType>(), nullptr);
    EXPECT_EQ(t->GetComponent<park::ObjectType>()->ingredientType, c.type);
    ASSERT_NE(t->GetComponent<park::SortObject>(), nullptr);

    // An output holding the copy serves machine employees exactly for chips and cards.
    engine::SceneObject* column = app.scene().CreateObject("Column");
    auto* manager = column->AddComponent<park::SortManager>();
    engine::SceneObject* copy = app.scene().Instantiate(*t);
    manager->AddObjectNotEffect(copy->GetComponent<park::SortObject>());
    const bool ingredients = park::PlaceFactory::HoldsMachineIngredients(*copy->GetComponent<park::SortObject>());
    EXPECT_EQ(ingredients, c.machineIngredient);
    // The two employee kinds share the work without overlap: for a box ingredients is false, so
    // BotFactory may take it and BotMachine may not; for a chip or a card it is the other way
    // round.
    EXPECT_EQ(park::PlaceFactory::MayTake("BotMachine(Clone)", ingredients), c.machineIngredient);
    EXPECT_EQ(park::PlaceFactory::MayTake("BotFactory(Clone)", ingredients), !c.machineIngredient);
  }
  // A bill needs both marks: SortObject to lie in a stack and MoneyValue to be worth something, as
  // a bill without one is thrown away for no money.
  engine::SceneObject* bill = Template("templates/production/money_bill.json");
  ASSERT_NE(bill, nullptr);
  EXPECT_NE(bill->GetComponent<park::MoneyValue>(), nullptr);
  EXPECT_NE(bill->GetComponent<park::SortObject>(), nullptr);
}

TEST(ProductionContentTest, StationTemplatesAreWiredToTheirOwnParts) {
  engine::App app;
  engine::SceneObject* supply = Template("templates/production/box_supply.json");
  ASSERT_NE(supply, nullptr);
  EXPECT_EQ(supply->name, "PlaceMachine (Boxs)");
  auto* boxes = supply->GetComponent<park::BoxFactory>();
  ASSERT_NE(boxes, nullptr);
  ASSERT_TRUE(boxes->sortSlot && boxes->factoryObject);
  EXPECT_EQ(boxes->sortSlot->sortManagers.size(), 6u);
  EXPECT_EQ(boxes->factoryObject->name, "Box");

  // Each row gives the path, the name of the output place and the name of the item made. The
  // bodies share one name, so the output and the item are what tell a chip factory from a card
  // factory.
  for (const auto& [path, output, item] :
       {std::tuple{"templates/production/chip_factory.json", "PlaceMachine (Chips)", "Chip"},
        std::tuple{"templates/production/card_factory.json", "PlaceMachine (Cards)", "ChipCard"}}) {
    SCOPED_TRACE(path);
    engine::SceneObject* t = Template(path);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->name, "ChipMachine") << "the pad finds a body made from the template by this name";
    auto* factory = t->GetComponent<park::ChipFactory>();
    ASSERT_NE(factory, nullptr);
    ASSERT_TRUE(factory->getObjectPlace && factory->placeFactory && factory->chipPrefab);
    EXPECT_EQ(factory->placeFactory->sceneObject()->name, output);
    EXPECT_EQ(factory->chipPrefab->name, item);
    EXPECT_TRUE(factory->getObjectPlace->sortSlot && factory->placeFactory->sortSlot);
    EXPECT_TRUE(factory->boxStart && factory->boxEnd && factory->chipStart && factory->chipEnd);
    EXPECT_TRUE(factory->inIngredient && factory->outIngredient);
  }

  for (const auto& [path, kind] : {std::pair{"templates/production/chip_machine.json", IngredientType::Chip},
                                   std::pair{"templates/production/card_machine.json", IngredientType::Card}}) {
    SCOPED_TRACE(path);
    engine::SceneObject* t = Template(path);
    ASSERT_NE(t, nullptr);
    auto* machine = t->GetComponent<park::ChipMachine>();
    ASSERT_NE(machine, nullptr);
    EXPECT_EQ(machine->type, kind);
    ASSERT_TRUE(machine->point && machine->playPoint && machine->moneyPlace && machine->ingredientInfo);
    EXPECT_TRUE(machine->moneyPlace->sortSlot);
    // The field is held as a more general type; the cast gives null both for an empty field and
    // for another kind of animation, and the assert catches either.
    auto* animation = dynamic_cast<park::ChipMachineAnimation*>(machine->chipMachineAnimation.Get());
    ASSERT_NE(animation, nullptr);
    EXPECT_EQ(animation->circles.size(), 3u);
    EXPECT_TRUE(animation->holder);
  }
}

// The parts the stations' animations move (a machine's reels and lever, a factory's press and
// gear) draw their models' nodes, and the factory plays its animation as it makes items.
TEST(ProductionContentTest, TheStationsAnimatedPartsDrawTheirModelsNodes) {
  engine::App app;
  // Parts are paths from the station's root, one step per slash: Cabinet/Reel0/Drum is the Drum
  // under Reel0 under Cabinet.
  const struct {
    const char* templ;
    std::vector<const char*> parts;
  } cases[] = {
      {"templates/production/chip_machine.json",
       {"Cabinet/Body", "Cabinet/Reel0/Drum", "Cabinet/Reel1/Drum", "Cabinet/Reel2/Drum", "Cabinet/Lever/Stick"}},
      {"templates/production/chip_factory.json", {"Model", "Press", "Gear"}},
      {"templates/production/card_factory.json", {"Model", "Press", "Gear"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.templ);
    engine::SceneObject* station = Template(c.templ);
    ASSERT_NE(station, nullptr);
    for (const char* part : c.parts) {
      engine::Transform* at = station->transform().Find(part);
      engine::SceneObject* obj = at ? at->sceneObject() : nullptr;
      ASSERT_TRUE(obj) << part;
      auto* mr = obj->GetComponent<engine::MeshRenderer>();
      ASSERT_TRUE(mr && mr->model) << part;
      // A renderer can hold a model that did not load: its data is then null and error tells why.
      ASSERT_TRUE(mr->model->data()) << part << ": " << mr->model->error();
      // FindNode gives a negative index for a name the model lacks, so a node renamed in the model
      // shows up here, though the model itself loads.
      EXPECT_GE(mr->model->data()->FindNode(mr->modelNode), 0) << part;
    }
    if (auto* factory = station->GetComponent<park::ChipFactory>()) {
      auto* animation = dynamic_cast<park::FactoryAnimation*>(factory->factoryAnimation.Get());
      ASSERT_NE(animation, nullptr);
      // The parts loop has asserted that Press and Gear exist in both factories, so Find's result
      // is followed here without a check. Comparing the objects makes sure the animation moves the
      // station's own parts.
      EXPECT_EQ(animation->press.Get(), station->transform().Find("Press")->sceneObject());
      ASSERT_EQ(animation->gears.size(), 1u);
      EXPECT_EQ(animation->gears[0].Get(), station->transform().Find("Gear")->sceneObject());
    }
  }
}

TEST(ProductionContentTest, CatalogueTablesReachLevelTen) {
  engine::App app;
  std::string error;
  auto catalogue = engine::Resources::Load<park::GameResource>(park::GameResource::kPath, &error);
  ASSERT_TRUE(catalogue) << error;
  for (auto type : {park::SlotData::Type::ChipFactory, park::SlotData::Type::CardFactory,
                    park::SlotData::Type::ChipMachine, park::SlotData::Type::CardMachine}) {
    SCOPED_TRACE(static_cast<int>(type));
    auto resource = catalogue->SlotResourceWithType(type);
    ASSERT_TRUE(resource);
    ASSERT_EQ(resource->LevelCount(), 11) << "levels 0 to 10";
    if (auto factory = std::dynamic_pointer_cast<park::FactoryResource>(resource)) {
      ASSERT_TRUE(factory->prefab);
      EXPECT_EQ(factory->prefab->name, "ChipMachine");
      // The index is the level. Level 0 is not checked itself and serves only as the one level 1
      // is compared with.
      for (std::size_t l = 1; l < factory->levelDatas.size(); ++l) {
        const auto& d = factory->levelDatas[l];
        EXPECT_GT(d.ingredientInCountMax, 0) << l;
        // A batch must fit in the output: a level that makes 2 items from a box needs room for at
        // least 2.
        EXPECT_GE(d.ingredientOutCountMax, d.ingredientCount) << l;
        EXPECT_GT(d.ingredientCount, 0) << l;
        // The intake may keep its limit from one level to the next but not lose room.
        EXPECT_GE(d.ingredientInCountMax, factory->levelDatas[l - 1].ingredientInCountMax) << l;
      }
    }
    if (auto machine = std::dynamic_pointer_cast<park::MachineResource>(resource)) {
      // A level that lists no needs passes; a listed need has to ask for at least one item.
      for (std::size_t l = 1; l < machine->levelDatas.size(); ++l)
        for (const auto& need : machine->levelDatas[l].ingredientDatas) EXPECT_GE(need.count, 1) << l;
    }
  }
}

// A chip factory of level 1 made by a pad without `Machines` from the content template, under
// the pad; null (with a failure) when the pad made none.
struct TemplateFactoryTest : ProductionTest {
  park::SlotFactoryView* pad = nullptr;
  park::ChipFactory* MakeFactory() {
    // The row index is the level, so level 1 reads the second row and the first only fills level
    // 0. The numbers are intake limit 8, output limit 16 and 2 chips a box.
    auto resource = FactoryTable(park::SlotData::Type::ChipFactory, {{8, 16, 2}, {8, 16, 2}});
    resource->prefab = Template("templates/production/chip_factory.json");
    pad = MakePad<park::SlotFactoryView>("Pad", resource, 1);
    pad->Machines = false;
    pad->parent = &pad->sceneObject()->transform();
    game->gameData.slotDatas.emplace_back(park::SlotData::Type::ChipFactory, 1, 200.0);
    pad->Initialize(game->gameData.slotDatas.back());
    // A copy is named after its template with (Clone) added; the template's root is ChipMachine.
    engine::Transform* body = pad->transform()->Find("ChipMachine(Clone)");
    auto* factory = body ? body->sceneObject()->GetComponent<park::ChipFactory>() : nullptr;
    // EXPECT and not ASSERT, because ASSERT returns without a value and this method returns a
    // pointer; the tests assert it themselves.
    EXPECT_TRUE(factory && factory->getObjectPlace && factory->placeFactory);
    return factory;
  }
};

// A pad without `Machines` makes its factory body from the resource's template, under itself.
TEST_F(TemplateFactoryTest, APadWithoutMachinesMakesAWorkingFactoryFromTheTemplate) {
  park::ChipFactory* factory = MakeFactory();
  ASSERT_NE(factory, nullptr);
  EXPECT_EQ(pad->slotBase.Get(), factory);
  EXPECT_EQ(factory->slotView.Get(), pad);
  EXPECT_EQ(factory->getObjectPlace->slotMax, 8);
  EXPECT_EQ(factory->placeFactory->slotMax, 16);
  EXPECT_EQ(factory->chipCount, 2);

  // One box is worth one batch of chipCount, 2 here, so the output ends at 2 chips; 8 * 60 frames
  // give the work eight seconds.
  Spawn(boxTemplate, factory->getObjectPlace->sortSlot.Get());
  park::SortSlot* out = factory->placeFactory->sortSlot.Get();
  ASSERT_TRUE(app.RunUntil(8 * 60, [&] { return out->ObjectCount() == 2; }));
  EXPECT_EQ(out->EndObject()->sceneObject()->name, "Chip(Clone)");
  // The label follows the stack, so it gets a frame to show the new count over the limit of 16.
  app.RunFrames(1);
  EXPECT_EQ(factory->outIngredient->text, "2/16");
}

// A carrier with chips on top of its boxes at a factory from the template: the intake takes the
// boxes from under the chips and leaves the chips with the carrier.
TEST_F(TemplateFactoryTest, TheFactoryIntakeTakesOnlyBoxesAndTheCarrierKeepsItsChips) {
  park::ChipFactory* factory = MakeFactory();
  ASSERT_NE(factory, nullptr);

  // Standing at the intake's own position puts the player in its zone from the start.
  park::Character* player = MakeCharacter("Player", factory->getObjectPlace->transform()->position());
  Give(player, boxTemplate, 2);
  // Given last, the chips lie on top, so an intake that took only the topmost item would not reach
  // the boxes.
  Give(player, chipTemplate, 3);
  app.RunFrames(60);
  // The factory may already be working the boxes; no chip ever went in.
  EXPECT_EQ(CountOf(factory->getObjectPlace->sortSlot.Get(), IngredientType::Chip), 0);
  EXPECT_EQ(CountOf(player->sortSlot.Get(), IngredientType::Chip), 3);
  EXPECT_EQ(CountOf(player->sortSlot.Get(), IngredientType::Box), 0);
}

}  // namespace
}  // namespace production_test
