// The default park's production: where its supply point, factories and machines stand, and the
// whole road of a box walked through them.
#include <gtest/gtest.h>

#include "game/meta/location.hpp"

#include <algorithm>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "engine/engine.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/ui/label.hpp"
#include "game/core/game.hpp"
#include "game/core/game_manager.hpp"
#include "game/core/game_resource.hpp"
#include "game/economy/slot_view.hpp"
#include "game/production/box_factory.hpp"
#include "game/production/chip_factory.hpp"
#include "game/production/chip_machine.hpp"
#include "game/stacks/character.hpp"
#include "game/stacks/get_object_place.hpp"
#include "game/stacks/money_place.hpp"
#include "game/stacks/object_type.hpp"
#include "game/stacks/place_factory.hpp"
#include "game/stacks/sort_manager.hpp"
#include "game/stacks/sort_object.hpp"
#include "game/stacks/sort_slot.hpp"
#include "tests/game/park_parts.hpp"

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
    std::string error;
    EXPECT_TRUE(app.LoadScene("scenes/park.scene.json", &error)) << error;
    app.RunFrames(2);
    game = park::Game::Instance();
  }
  ~DefaultParkRoadTest() override {
    park::GameResource::SetInstance(nullptr);
    park::GameManager::SetState(park::GameState::None);
  }

  park::SlotView* Pad(const std::string& name) {
    engine::SceneObject* obj = scene.Find(name);
    return obj ? obj->GetComponent<park::SlotView>() : nullptr;
  }
  // A walking character made here, on the layer its kind uses in the park.
  park::Character* MakeCharacter(const std::string& name, const std::string& layer, Vec3 at) {
    park::Character* character = park_parts::MakeCharacter(scene, name, at);
    character->sceneObject()->layer = app.physics().LayerFromName(layer);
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

// A pad takes money from whoever stands on it, so a pad on the way between the places a station
// trades at drains money the player never meant to spend. On the ground plane, with every pad's
// trigger square widened by a walker's radius, no pad may overlap a trading zone (box supply,
// intake, output, a machine's delivery zone, a money pile) or a road, and none may be crossed by
// a straight walk from one of its own station's zones to the nearest road point, or between its
// station and the station it trades with (a factory's output and the machines nearest to it,
// a factory's intake and the nearest box supply).
TEST_F(DefaultParkRoadTest, NoPadLiesOnTheWayBetweenTheStationsItServes) {
  struct Rect {
    float x0, z0, x1, z1;
    float cx() const { return (x0 + x1) / 2; }
    float cz() const { return (z0 + z1) / 2; }
  };
  struct Point {
    float x, z;
  };
  auto flat = [](const engine::Bounds& b) { return Rect{b.min.x, b.min.z, b.max.x, b.max.z}; };
  auto zoneOf = [&](engine::Component* c) {
    return flat(c->sceneObject()->GetComponent<engine::BoxCollider>()->bounds());
  };
  auto centre = [](const Rect& r) { return Point{r.cx(), r.cz()}; };
  auto overlap = [](const Rect& a, const Rect& b) { return a.x0 < b.x1 && b.x0 < a.x1 && a.z0 < b.z1 && b.z0 < a.z1; };
  auto dist2 = [](Point a, Point b) { return (a.x - b.x) * (a.x - b.x) + (a.z - b.z) * (a.z - b.z); };
  // Clipping the segment against the box (slab by slab).
  auto crosses = [](Point a, Point b, const Rect& r) {
    float t0 = 0, t1 = 1;
    const float d[2] = {b.x - a.x, b.z - a.z};
    const float lo[2] = {r.x0 - a.x, r.z0 - a.z}, hi[2] = {r.x1 - a.x, r.z1 - a.z};
    for (int i = 0; i < 2; ++i) {
      if (d[i] == 0) {
        if (lo[i] > 0 || hi[i] < 0) return false;
        continue;
      }
      float ta = lo[i] / d[i], tb = hi[i] / d[i];
      if (ta > tb) std::swap(ta, tb);
      t0 = std::max(t0, ta);
      t1 = std::min(t1, tb);
    }
    return t0 <= t1;
  };

  std::vector<Rect> roads;
  for (const char* group : {"Roads", "Area1", "Area2"}) {
    engine::SceneObject* g = scene.Find(group, true);
    ASSERT_TRUE(g) << group;
    for (engine::Transform* t : g->transform().children()) {
      if (t->sceneObject()->name.rfind("road", 0) != 0) continue;
      const Vec3 p = t->position(), e = t->lossyScale() * 0.5f;
      roads.push_back(Rect{p.x - e.x, p.z - e.z, p.x + e.x, p.z + e.z});
    }
  }
  ASSERT_GE(roads.size(), 8u);
  auto nearestRoad = [&](Point p) {
    Point best{0, 0};
    float bestD = std::numeric_limits<float>::max();
    for (const Rect& r : roads) {
      const Point q{std::clamp(p.x, r.x0, r.x1), std::clamp(p.z, r.z0, r.z1)};
      if (dist2(p, q) < bestD) {
        bestD = dist2(p, q);
        best = q;
      }
    }
    return best;
  };

  struct Station {
    std::string pad;
    Rect padZone;
    std::vector<Rect> zones;  // factory: intake, output; machine: delivery zone, money pile
    bool factory = false;
  };
  std::vector<Station> stations;
  std::vector<Rect> supplies, allZones;
  for (park::BoxFactory* supply : scene.FindObjectsOfType<park::BoxFactory>(true)) supplies.push_back(zoneOf(supply));
  ASSERT_EQ(supplies.size(), 2u);
  for (park::SlotView* pad : scene.FindObjectsOfType<park::SlotView>(true)) {
    if (!pad->g) continue;
    Station st{pad->sceneObject()->name, {}, {}, false};
    ASSERT_TRUE(pad->upgrade) << st.pad;
    const float r = 0.4f;  // the player's radius
    const Rect p = zoneOf(&pad->upgrade->transform());
    st.padZone = Rect{p.x0 - r, p.z0 - r, p.x1 + r, p.z1 + r};
    if (auto* f = pad->g->GetComponent<park::ChipFactory>()) {
      ASSERT_TRUE(f->getObjectPlace && f->placeFactory) << st.pad;
      st.factory = true;
      st.zones = {zoneOf(f->getObjectPlace.Get()), zoneOf(f->placeFactory.Get())};
    } else {
      auto* m = pad->g->GetComponent<park::ChipMachine>();
      ASSERT_TRUE(m && m->moneyPlace) << st.pad;
      st.zones = {zoneOf(m), zoneOf(m->moneyPlace.Get())};
    }
    allZones.insert(allZones.end(), st.zones.begin(), st.zones.end());
    stations.push_back(st);
  }
  ASSERT_EQ(stations.size(), 12u);
  allZones.insert(allZones.end(), supplies.begin(), supplies.end());
  allZones.insert(allZones.end(), roads.begin(), roads.end());

  auto feeder = [&](const Station& machine) {
    const Station* best = nullptr;
    for (const Station& f : stations)
      if (f.factory && (!best || dist2(centre(f.zones[1]), centre(machine.zones[0])) <
                                     dist2(centre(best->zones[1]), centre(machine.zones[0]))))
        best = &f;
    return best;
  };
  for (const Station& st : stations) {
    SCOPED_TRACE(st.pad);
    std::vector<std::pair<Point, Point>> walks;
    for (const Rect& z : st.zones) walks.emplace_back(centre(z), nearestRoad(centre(z)));
    if (st.factory) {
      const Rect* supply = &supplies[0];
      for (const Rect& s : supplies)
        if (dist2(centre(s), centre(st.zones[0])) < dist2(centre(*supply), centre(st.zones[0]))) supply = &s;
      walks.emplace_back(centre(st.zones[0]), centre(*supply));
      for (const Station& m : stations)
        if (!m.factory && feeder(m) == &st) walks.emplace_back(centre(st.zones[1]), centre(m.zones[0]));
    } else {
      const Station* f = feeder(st);
      ASSERT_TRUE(f);
      walks.emplace_back(centre(st.zones[0]), centre(f->zones[1]));
    }
    for (const auto& [from, to] : walks)
      EXPECT_FALSE(crosses(from, to, st.padZone))
          << "the walk from (" << from.x << ", " << from.z << ") to (" << to.x << ", " << to.z << ") crosses the pad";
    for (const Rect& z : allZones)
      EXPECT_FALSE(overlap(st.padZone, z)) << "the pad touches the zone or road around (" << z.cx() << ", " << z.cz() << ")";
  }
}

}  // namespace
}  // namespace production_test
