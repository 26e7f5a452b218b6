/*
 * Builds one pad by hand in a scene, so that a test can pay on it and read what changed. The
 * tables and body templates are made first and passed to StartWithPad, which writes the catalogue,
 * assembles the pad and runs the frame in which the game starts. After that, tests call SpendMoney
 * on `pad` and read the record, the labels and `revenue`.
 */
#pragma once
// Pads in a small park: one station record handed to one pad by the game start, level tables
// built in code, and the park revenue changes recorded.
#include <memory>
#include <string>
#include <vector>

#include "engine/ui/world_label.hpp"
#include "game/core/factory_resource.hpp"
#include "game/core/machine_resource.hpp"
#include "game/core/park_context.hpp"
#include "game/economy/slot_base.hpp"
#include "game/economy/slot_view.hpp"
#include "game/stacks/station_fixture.hpp"

namespace station_test {

using park::SlotData;

struct PadTest : ParkTest {
  std::vector<double> revenue;  // every change of the park revenue
  park::SlotView* pad = nullptr;
  // Connected while the fixture is constructed, before a pad exists, so changes made during the
  // game start are recorded too. It is declared after `revenue` and so is destroyed before the
  // vector its handler writes to.
  engine::Connection revenueHeard =
      park::ParkContext::Of(scene).parkRevenueChanged.Connect([this](double d) { revenue.push_back(d); });

  static std::shared_ptr<park::FactoryResource> FactoryTable(std::vector<double> costs, engine::SceneObject* body) {
    auto table = std::make_shared<park::FactoryResource>();
    table->type = SlotData::Type::ChipFactory;
    table->prefab = body;
    for (double c : costs) table->levelDatas.emplace_back().cost = c;
    return table;
  }
  static std::shared_ptr<park::MachineResource> MachineTable(int levels, engine::SceneObject* body = nullptr) {
    auto table = std::make_shared<park::MachineResource>();
    table->type = SlotData::Type::ChipMachine;
    table->prefab = body;
    // Costs rise by 100: three levels cost 100, 200 and 300, so the top cost is 100 times the
    // number of entries.
    for (int i = 0; i < levels; ++i) table->levelDatas.emplace_back().cost = 100.0 * (i + 1);
    return table;
  }
  // A body template in the template store.
  template <class T>
  static engine::SceneObject* BodyTemplate(const std::string& name = "ChipMachine") {
    engine::SceneObject* body = engine::Resources::TemplateStore().CreateObject(name);
    body->AddComponent<T>();
    return body;
  }

  // One pad for record 0, initialised by the game start.
  template <class Pad>
  Pad* StartWithPad(SlotData record, std::shared_ptr<park::SlotResource> table, double money,
                    engine::SceneObject* machineBody = nullptr) {
    // The balance and the record must be in the catalogue before the frame below, because the game
    // start hands them out from there.
    catalogue->gameDataBase.money = money;
    catalogue->gameDataBase.slotDatas = {record};
    scene.BeginBuild();
    BuildFrame();
    engine::SceneObject* obj = scene.CreateObject("Pad");
    auto* p = obj->AddComponent<Pad>();
    p->_slotResource = std::move(table);
    p->title = scene.CreateObject("Title", &obj->transform())->AddComponent<engine::WorldLabel>();
    p->cost = scene.CreateObject("Cost", &obj->transform())->AddComponent<engine::WorldLabel>();
    p->upgrade = scene.CreateObject("Upgrade", &obj->transform());
    p->unlockIcon = scene.CreateObject("IconStation", &p->upgrade->transform());
    p->upgradeIcon = scene.CreateObject("IconUpgrade", &p->upgrade->transform());
    p->levelMax = scene.CreateObject("LevelMax", &obj->transform());
    p->parent = &obj->transform();
    if (machineBody) {
      machineBody->transform().SetParent(&obj->transform());
      // The body waits inactive under the pad; the machine tests expect it to be active once level
      // 1 is reached.
      machineBody->SetActive(false);
      p->g = machineBody;
      p->Machines = true;
    }
    // The only pad in the list, so its position 0 matches record 0.
    game->slotViews.emplace_back(p);
    scene.EndBuild();
    app.RunFrames(1);
    pad = p;
    return p;
  }

  // This and CostText read through `pad`, which is null until StartWithPad has run.
  SlotData& data() { return pad->slotData(); }
  double money() { return record().money.Value(); }
  std::string CostText() { return pad->cost->text; }
};

}  // namespace station_test
