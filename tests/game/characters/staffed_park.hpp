/*
 * Assembles a working park in three stages. The constructor resets the shared game state, connects
 * the report counters and opens a scene build; the Add calls then place objects and append the
 * matching records to the catalogue; Build() fills in the level tables, installs the catalogue and
 * closes the build. The option fields are read in Build(), so they must be set before it.
 * Afterwards a test runs frames through app and reads the counters and the lists kept here.
 */
#pragma once
// A small park built in code for the visitor and employee scenarios: a walkable floor, the
// manager frame, a catalogue whose templates are the game's own (visitors, employees, station
// bodies), machine and factory pads with their bodies placed in the scene, box supply points,
// employee pads and the visitor loader. Tests add what they need, then Build().
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine.hpp"
#include "engine/nav/nav_agent.hpp"
#include "game/characters/bot_factory_move.hpp"
#include "game/characters/bot_machine_mover.hpp"
#include "game/characters/bot_slot_view.hpp"
#include "game/characters/customer_mover.hpp"
#include "game/characters/game_loader.hpp"
#include "game/core/factory_resource.hpp"
#include "game/core/game.hpp"
#include "game/core/game_manager.hpp"
#include "game/core/game_resource.hpp"
#include "game/core/machine_resource.hpp"
#include "game/core/park_context.hpp"
#include "game/economy/slot_factory_view.hpp"
#include "game/economy/slot_machine_view.hpp"
#include "game/production/box_factory.hpp"
#include "game/production/chip_factory.hpp"
#include "game/production/chip_machine.hpp"
#include "game/stacks/character.hpp"
#include "game/stacks/customer_manager.hpp"
#include "game/stacks/money_place.hpp"
#include "game/stacks/money_value.hpp"
#include "game/stacks/place_factory.hpp"
#include "game/stacks/sort_manager.hpp"
#include "game/stacks/sort_object.hpp"
#include "game/stacks/sort_slot.hpp"

namespace park_test {

// A template that fails to load is reported as a test failure with its path and reason, but the
// test goes on and the caller receives null.
inline engine::SceneObject* ContentTemplate(const std::string& path) {
  std::string err;
  engine::SceneObject* t = engine::Resources::LoadTemplate(path, &err);
  EXPECT_NE(t, nullptr) << path << ": " << err;
  return t;
}

// A null character or one without a stack counts as holding nothing, so the result can be used in
// a wait condition before the character exists.
inline int StackCount(const park::Character* c) {
  return c && c->sortSlot ? c->sortSlot->ObjectCount() : 0;
}

struct StaffedPark : ::testing::Test {
  engine::App app;
  engine::Scene& scene = app.scene();

  // Chips per game and money per game of machine level 1.
  int chipsPerGame = 2;
  double bonus = 60;
  // Copied into the catalogue by Build(); changing it later has no effect on the running game.
  double startMoney = 0;
  // When false, loader stays null and ActiveVisitors() returns an empty list.
  bool withLoader = true;
  // When false, the catalogue has no visitor template, for scenarios that must cope without one.
  bool withVisitorTemplate = true;

  // Becomes the global GameResource instance in Build() and is released from it by the destructor.
  std::shared_ptr<park::GameResource> catalogue;
  std::shared_ptr<park::MachineResource> machineResource;
  // Card machines: a game needs chipsPerGame cards.
  std::shared_ptr<park::MachineResource> cardResource;
  std::shared_ptr<park::FactoryResource> factoryResource;
  park::GameManager* frame = nullptr;
  park::Game* game = nullptr;
  park::GameLoader* loader = nullptr;
  engine::SceneObject* customerStart = nullptr;

  // Plain pointers into the scene; the objects belong to the scene, not to the spot.
  struct MachineSpot {
    park::SlotMachineView* pad = nullptr;
    park::ChipMachine* machine = nullptr;
  };
  struct FactorySpot {
    park::SlotFactoryView* pad = nullptr;
    park::ChipFactory* factory = nullptr;
  };
  // Positions here count machines only. After one machine and one factory, the factory is
  // factories[0] but game->slotViews[1].
  std::vector<MachineSpot> machines;
  std::vector<FactorySpot> factories;
  std::vector<park::BoxFactory*> supplies;
  std::vector<park::BotSlotView*> botPads;

  // Visitors reported as served, through the reports the later systems fill.
  int served = 0;
  // Upgrade sounds and tutorial completions asked for by pads.
  int upgradeSounds = 0;
  int tutorialCompletions = 0;
  // The answer given whenever a pad asks for the current tutorial step. It is read at the time of
  // the question, so a test may change it while running.
  int tutorialStep = -1;
  // The handlers capture this fixture. Declared after app, the connections are destroyed before
  // it.
  std::vector<engine::Connection> reports;

  // State and catalogue are process-wide, so both are cleared first in case an earlier test left
  // something behind.
  StaffedPark() {
    park::GameManager::SetState(park::GameState::None);
    park::GameResource::SetInstance(nullptr);
    park::ParkContext& park = park::ParkContext::Of(scene);
    reports.push_back(park.servedVisitors.Connect([this](int n) { served += n; }));
    reports.push_back(park.playUpgrade.Connect([this](const engine::Vec3&) { upgradeSounds++; }));
    reports.push_back(park.trainingQuestNumber.Connect([this] { return tutorialStep; }));
    reports.push_back(park.trainingComplete.Connect([this] { tutorialCompletions++; }));
    std::string err;
    EXPECT_TRUE(app.physics().LoadSettings("settings/physics.json", &err)) << err;

    machineResource = std::make_shared<park::MachineResource>();
    machineResource->type = park::SlotData::Type::ChipMachine;
    cardResource = std::make_shared<park::MachineResource>();
    cardResource->type = park::SlotData::Type::CardMachine;
    factoryResource = std::make_shared<park::FactoryResource>();
    factoryResource->type = park::SlotData::Type::ChipFactory;

    catalogue = std::make_shared<park::GameResource>();
    // Only a starting value; Build() replaces it with startMoney.
    catalogue->gameDataBase.money = 0;

    // This build stays open until Build() calls EndBuild(), so objects from the Add calls belong
    // to the same build as the managers.
    scene.BeginBuild();
    engine::SceneObject* floor = scene.CreateObject("Floor");
    floor->transform().SetPosition(engine::Vec3(0, -0.1f, 0));
    auto* ground = floor->AddComponent<engine::BoxCollider>();
    ground->size = engine::Vec3(60, 0.2f, 60);
    // The floor reaches 30 units from the centre on each side; stations must stand inside that to
    // be reachable.
    ground->navWalkable = true;

    engine::SceneObject* managers = scene.CreateObject("Managers");
    frame = managers->AddComponent<park::GameManager>();
    game = scene.CreateObject("Game", &managers->transform())->AddComponent<park::Game>();
    // Game takes part through this list, so it has to be entered in the frame as well as created
    // under it.
    frame->managers = {game};
  }

  ~StaffedPark() override {
    // Undoes the process-wide state so that the next test does not see this park's catalogue.
    park::GameManager::SetState(park::GameState::None);
    park::GameResource::SetInstance(nullptr);
  }

  // ---- before Build ----------------------------------------------------------------------------

  // A chip machine (or a card machine) facing +z at `at` (its play point 1.3 in front), with its
  // pad beside it.
  MachineSpot& AddMachine(const engine::Vec3& at, int level = 1, bool cards = false) {
    MachineSpot spot;
    engine::SceneObject* body =
        scene.Instantiate(*ContentTemplate(cards ? "templates/production/card_machine.json" : "templates/production/chip_machine.json"),
                          at, engine::QuatIdentity());
    body->name = "Machine" + std::to_string(machines.size());
    // The body starts hidden and is handed to its pad as g, which makes the pad the one that knows
    // which body it stands for.
    body->SetActive(false);
    spot.machine = body->GetComponent<park::ChipMachine>();
    engine::SceneObject* padObject = scene.CreateObject("MachinePad" + std::to_string(machines.size()));
    padObject->transform().SetPosition(at + engine::Vec3(-2.5f, 0, 0));
    spot.pad = padObject->AddComponent<park::SlotMachineView>();
    spot.pad->Machines = true;
    spot.pad->g = body;
    spot.pad->_slotResource = cards ? cardResource : machineResource;
    // The view and its data record are appended together, so entry n of slotViews and entry n of
    // slotDatas describe the same pad. Adding one without the other would shift all later pairs.
    game->slotViews.emplace_back(spot.pad);
    catalogue->gameDataBase.slotDatas.emplace_back(cards ? park::SlotData::Type::CardMachine : park::SlotData::Type::ChipMachine,
                                                   level, 100.0);
    machines.push_back(spot);
    // The reference points into the vector and can become invalid at the next AddMachine(); copy
    // the spot when adding several.
    return machines.back();
  }

  // A chip factory at `at`: intake 2.3 to its left, output 2.3 to its right.
  FactorySpot& AddFactory(const engine::Vec3& at, int level = 1) {
    FactorySpot spot;
    engine::SceneObject* body = scene.Instantiate(*ContentTemplate("templates/production/chip_factory.json"), at,
                                                  engine::QuatIdentity());
    body->name = "Factory" + std::to_string(factories.size());
    body->SetActive(false);
    spot.factory = body->GetComponent<park::ChipFactory>();
    engine::SceneObject* padObject = scene.CreateObject("FactoryPad" + std::to_string(factories.size()));
    // The pad stands 3 in front, clear of the intake and output at the sides.
    padObject->transform().SetPosition(at + engine::Vec3(0, 0, 3));
    spot.pad = padObject->AddComponent<park::SlotFactoryView>();
    spot.pad->Machines = true;
    spot.pad->g = body;
    spot.pad->_slotResource = factoryResource;
    // Factories share slotViews and slotDatas with the machines, in the order in which the Add
    // calls were made.
    game->slotViews.emplace_back(spot.pad);
    // AddMissingFactory() also takes a place in this list but none in slotViews, so after a
    // factory, a gap and another factory, the second one is at index 2 here and at 1 in factories.
    game->chipFactorys.emplace_back(spot.factory);
    catalogue->gameDataBase.slotDatas.emplace_back(park::SlotData::Type::ChipFactory, level, 100.0);
    factories.push_back(spot);
    return factories.back();
  }

  // A missing entry of Game.chipFactorys (a factory the scene does not have).
  void AddMissingFactory() { game->chipFactorys.emplace_back(nullptr); }

  park::BoxFactory* AddSupply(const engine::Vec3& at) {
    engine::SceneObject* s = scene.Instantiate(*ContentTemplate("templates/production/box_supply.json"), at,
                                               engine::QuatIdentity());
    s->name = "PlaceMachine (Boxs)";
    auto* supply = s->GetComponent<park::BoxFactory>();
    supplies.push_back(supply);
    // The game gets the supply's transform as a place to fetch boxes from, in addition to the
    // supply itself being in the scene.
    game->getBoxPos.emplace_back(&s->transform());
    return supply;
  }

  // The k given here becomes the pad's FactoryBotNumber. As with the stations, the view and its
  // botDatas record are appended together and must stay in step.
  park::BotSlotView* AddBotPad(park::BotType type, int k, const engine::Vec3& at, int level, double cost = 500) {
    engine::SceneObject* o = scene.CreateObject("BotPad" + std::to_string(botPads.size()));
    o->transform().SetPosition(at);
    auto* pad = o->AddComponent<park::BotSlotView>();
    pad->FactoryBotNumber = k;
    engine::SceneObject* buy = scene.CreateObject("Buy", &o->transform());
    pad->buy = buy;
    game->botSlotViews.emplace_back(pad);
    catalogue->gameDataBase.botDatas.emplace_back(type, level, cost);
    botPads.push_back(pad);
    return pad;
  }

  // Call once, after the last Add call. The catalogue is completed first, then the visitor objects
  // are created, and only then does the scene start.
  void Build() {
    catalogue->gameDataBase.money = startMoney;
    catalogue->customerPrefab = withVisitorTemplate ? ContentTemplate("templates/characters/visitor.json") : nullptr;
    park::CharacterData visitorKind;
    visitorKind.type = park::CharacterData::Type::Customer;
    park::CharacterData botKind;
    botKind.type = park::CharacterData::Type::Bot;
    // The visitor kind gets no model of its own; the visitor models go to the CustomerManager
    // below.
    botKind.model = ContentTemplate("templates/characters/employee_model.json");
    catalogue->characterDatas = {visitorKind, botKind};
    park::BotResource machineBot;
    machineBot.type = park::BotType::Machine;
    machineBot.model = ContentTemplate("templates/characters/bot_machine.json");
    park::BotResource factoryBot;
    factoryBot.type = park::BotType::Factory;
    factoryBot.model = ContentTemplate("templates/characters/bot_factory.json");
    catalogue->botDatas = {machineBot, factoryBot};
    catalogue->slotResources = {machineResource, cardResource, factoryResource};

    // Entry 0 stands for a station not yet bought, so levelDatas can be indexed directly by level.
    park::MachineResource::LevelData locked;
    locked.cost = 100;
    park::MachineResource::LevelData level1;
    level1.ingredientDatas = {park::MachineResource::IngredientData(park::IngredientType::Chip, chipsPerGame)};
    level1.cost = 200;
    level1.bonus = bonus;
    // Levels 1 and 2 have the same figures, so an upgrade changes the level but not the chips
    // needed or the money earned.
    machineResource->levelDatas = {locked, level1, level1};
    // Copies cost and bonus from the chip machine; only the ingredient differs.
    park::MachineResource::LevelData cardLevel1 = level1;
    cardLevel1.ingredientDatas = {park::MachineResource::IngredientData(park::IngredientType::Card, chipsPerGame)};
    cardResource->levelDatas = {locked, cardLevel1, cardLevel1};
    park::FactoryResource::LevelData fLocked;
    fLocked.cost = 100;
    park::FactoryResource::LevelData f1;
    f1.ingredientInCountMax = 8;
    f1.ingredientOutCountMax = 16;
    f1.ingredientCount = 4;
    f1.cost = 200;
    // Same layout as the machines: entry 0 locked, then two equal levels.
    factoryResource->levelDatas = {fLocked, f1, f1};
    // Installed before EndBuild() and FinishSceneSetup(), so components that start there can
    // already find it.
    park::GameResource::SetInstance(catalogue);

    engine::SceneObject* customers = scene.CreateObject("CustomerManager");
    auto* rotation = customers->AddComponent<park::CustomerManager>();
    for (int i = 0; i < 4; ++i)
      rotation->_customerPrefabs.emplace_back(
          ContentTemplate("templates/characters/visitor_model_" + std::to_string(i) + ".json"));

    customerStart = scene.CreateObject("CustomerStart");
    // On the floor, 12 units inside its edge at z = 30.
    customerStart->transform().SetPosition(engine::Vec3(0, 0, 18));
    if (withLoader) {
      loader = scene.CreateObject("GameLoader")->AddComponent<park::GameLoader>();
      // Set before the build ends, so the loader has its entry point when it starts.
      loader->customerStart = &customerStart->transform();
    }
    scene.EndBuild();
    app.FinishSceneSetup();
  }

  // ---- while running --------------------------------------------------------------------------

  bool RunUntil(int maxFrames, const std::function<bool()>& predicate) { return app.RunUntil(maxFrames, predicate); }

  // Takes a fresh look at the loader's list on every call, leaving out empty entries and visitors
  // that are switched off.
  std::vector<park::CustomerMover*> ActiveVisitors() const {
    std::vector<park::CustomerMover*> out;
    if (!loader) return out;
    for (const auto& c : loader->customers)
      if (c && c->activeInHierarchy()) out.push_back(c->GetComponent<park::CustomerMover>());
    return out;
  }

  // An item from a content template, as a station or character would hold it.
  park::SortObject* MakeItem(const std::string& templatePath, const engine::Vec3& at) {
    engine::SceneObject* o = scene.Instantiate(*ContentTemplate(templatePath), at, engine::QuatIdentity());
    return o->GetComponent<park::SortObject>();
  }

  // Puts `count` chips straight onto a character's stack.
  void GiveChips(park::Character* c, int count) {
    // Skips the walk to a factory: each chip is created at the character's position and added to
    // its stack in the same call.
    for (int i = 0; i < count; ++i)
      c->sortSlot->AddObjectNotEffect(MakeItem("templates/production/chip.json", c->transform()->position()));
  }

  // The employee a pad created, with its mover.
  template <class M>
  M* EmployeeOf(park::BotSlotView* pad) const {
    // Null when the pad has no employee yet or the employee lacks the requested mover.
    engine::SceneObject* e = pad->Employee();
    return e ? e->GetComponent<M>() : nullptr;
  }

  // Ignores height, so items and characters at different levels compare by ground position.
  static float Flat(const engine::Vec3& a, const engine::Vec3& b) {
    return glm::distance(engine::Vec2(a.x, a.z), engine::Vec2(b.x, b.z));
  }
};

}  // namespace park_test
