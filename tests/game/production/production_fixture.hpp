/*
 * Sets up a running game for each production test and gives it the makers to furnish it. The
 * constructor resets the statics that outlive a test, builds item templates in a scene of their
 * own, installs a catalogue and then wakes the managers, so a test body starts with a live Game.
 * Tests copy templates into the live scene with Spawn or Give and hand level tables to pads
 * through MakePad. SpawnLog and the live objects tell afterwards what the stations made and
 * destroyed.
 */
#pragma once
// A small park built in code for the production stations: the manager frame (so collected money
// reaches a live record), item templates, characters with stacks, zones, pads and level tables.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine.hpp"
#include "engine/physics/collider.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/world_label.hpp"
#include "game/core/factory_resource.hpp"
#include "game/core/game.hpp"
#include "game/core/game_manager.hpp"
#include "game/core/game_resource.hpp"
#include "game/core/machine_resource.hpp"
#include "game/economy/slot_factory_view.hpp"
#include "game/economy/slot_machine_view.hpp"
#include "game/stacks/character.hpp"
#include "game/stacks/money_value.hpp"
#include "game/stacks/object_type.hpp"
#include "game/stacks/sort_manager.hpp"
#include "game/stacks/sort_object.hpp"
#include "game/stacks/sort_slot.hpp"
#include "game/stacks/text_effect.hpp"
#include "tests/game/park_parts.hpp"

namespace production_test {

using engine::Vec3;
using park::IngredientType;

// Put on item templates: every copy notes when it woke and when it was destroyed.
class SpawnLog : public engine::Component {
  JP_COMPONENT(SpawnLog)
 public:
  // Static, because stations make the copies and no test holds them; copies of every template that
  // carries the mark, texts included, share one list. Its size counts the copies and its entries
  // are their waking times in seconds.
  inline static std::vector<double> born;
  inline static int destroyed = 0;
  static void Reset() {
    born.clear();
    destroyed = 0;
  }
  void OnWake() override { born.push_back(engine::Time::time()); }
  void OnDestroyed() override { destroyed++; }
};

struct ProductionTest : ::testing::Test {
  engine::App app;
  // Taken from app, so app has to be declared above it: members are initialised in order of
  // declaration.
  engine::Scene& scene = app.scene();
  // Templates live apart from the live scene, so searches and counts over scene never meet them.
  engine::Scene templates{false};
  std::shared_ptr<park::GameResource> catalogue = std::make_shared<park::GameResource>();
  park::Game* game = nullptr;

  engine::SceneObject* boxTemplate = nullptr;
  engine::SceneObject* chipTemplate = nullptr;
  engine::SceneObject* cardTemplate = nullptr;
  engine::SceneObject* billTemplate = nullptr;
  engine::SceneObject* textTemplate = nullptr;

  ProductionTest() {
    park::GameManager::SetState(park::GameState::None);
    SpawnLog::Reset();
    engine::Log::SetConsoleLevel(engine::LogLevel::Error);

    boxTemplate = MakeItemTemplate("Box", IngredientType::Box, 0.4f);
    chipTemplate = MakeItemTemplate("Chip", IngredientType::Chip, 0.1f);
    cardTemplate = MakeItemTemplate("ChipCard", IngredientType::Card, 0.07f);
    // A bill has no ObjectType and no SpawnLog, so it counts for no item kind and leaves no birth
    // entry.
    billTemplate = templates.CreateObject("Money");
    billTemplate->AddComponent<park::SortObject>()->height = 0.07f;
    billTemplate->AddComponent<park::MoneyValue>();
    textTemplate = templates.CreateObject("TextEffect");
    auto* text = textTemplate->AddComponent<park::TextEffect>();
    text->text = textTemplate->AddComponent<engine::WorldLabel>();
    textTemplate->AddComponent<SpawnLog>();
    catalogue->textEffect = textTemplate;
    park::GameResource::SetInstance(catalogue);

    // The frame the way a loaded scene has it: everything exists before anything wakes.
    scene.BeginBuild();
    engine::SceneObject* root = scene.CreateObject("Managers");
    auto* frame = root->AddComponent<park::GameManager>();
    game = scene.CreateObject("Game", &root->transform())->AddComponent<park::Game>();
    frame->managers = {game};
    scene.EndBuild();
    // One frame has passed when a test begins, so tests measure times from Now() and not from
    // zero.
    app.RunFrames(1);
  }
  ~ProductionTest() override {
    park::GameManager::SetState(park::GameState::None);
    // The instance is static, and its text template goes with the templates scene when the members
    // are destroyed, so the next test must not find it.
    park::GameResource::SetInstance(nullptr);
    engine::Log::SetConsoleLevel(engine::LogLevel::Warning);
  }

  double Now() const { return engine::Time::time(); }
  // Warnings of one station kind ("[ChipMachine]"...), whatever else the park logs.
  static int Warnings(const engine::LogCapture& log, const std::string& tag) {
    int n = 0;
    for (const engine::LogEntry& e : log.Entries())
      if (e.level == engine::LogLevel::Warning && e.text.find(tag) != std::string::npos) n++;
    return n;
  }

  // The height sets how far the next item in a column is raised: two boxes of 0.4 put a third at
  // 0.8.
  engine::SceneObject* MakeItemTemplate(const std::string& name, IngredientType type, float height) {
    engine::SceneObject* t = templates.CreateObject(name);
    t->AddComponent<park::SortObject>()->height = height;
    t->AddComponent<park::ObjectType>()->ingredientType = type;
    t->AddComponent<SpawnLog>();
    return t;
  }

  park::SortSlot* MakeStack(engine::SceneObject* owner, int columns, const std::string& name = "Stack") {
    return park_parts::MakeStack(scene, &owner->transform(), columns, name);
  }

  // A trigger zone of `size` on the object.
  static engine::BoxCollider* AddZone(engine::SceneObject* obj, Vec3 size = Vec3(2, 2, 2)) {
    auto* zone = obj->AddComponent<engine::BoxCollider>();
    zone->isTrigger = true;
    zone->size = size;
    // Lifted by half its height, the zone stands on the object's origin: a size of 2 covers y from
    // 0 to 2 and 1 to each side, where a character at floor level is met.
    zone->center = Vec3(0, size.y / 2, 0);
    return zone;
  }

  park::Character* MakeCharacter(const std::string& name, Vec3 at, int capacity = 30) {
    return park_parts::MakeCharacter(scene, name, at, capacity);
  }

  // Adds without effect, so the item is in its place and counted at once, with no flight to wait
  // for. The template must carry a SortObject, since the component is passed on unchecked.
  park::SortObject* Spawn(engine::SceneObject* templ, park::SortSlot* into) {
    engine::SceneObject* obj = scene.Instantiate(*templ, into->transform()->position(), engine::Quat(1, 0, 0, 0));
    auto* item = obj->GetComponent<park::SortObject>();
    into->AddObjectNotEffect(item);
    return item;
  }
  void Give(park::Character* c, engine::SceneObject* templ, int n) {
    for (int i = 0; i < n; ++i) Spawn(templ, c->sortSlot.Get());
  }
  static int CountOf(const park::SortSlot* stack, IngredientType type) {
    int n = 0;
    for (park::SortObject* item : stack->SortObjects())
      if (park::ObjectType::IsOfType(item, type)) n++;
    return n;
  }
  // The name must match whole, so copies are asked for with their suffix, as in Money(Clone).
  // IsAlive leaves out objects that are destroyed but still listed.
  int AliveNamed(const std::string& name) const {
    int n = 0;
    for (auto& o : scene.Objects())
      if (o->IsAlive() && o->name == name) n++;
    return n;
  }
  engine::SceneObject* Point(engine::SceneObject* parent, const std::string& name, Vec3 local) {
    engine::SceneObject* p = scene.CreateObject(name, &parent->transform());
    p->transform().SetLocalPosition(local);
    return p;
  }
  engine::Label* MakeLabel(engine::SceneObject* parent, const std::string& name) {
    return scene.CreateObject(name, &parent->transform())->AddComponent<engine::Label>();
  }

  // ---- level tables ----------------------------------------------------------------------------
  struct FactoryLevel {
    int in, out, count;
  };
  static std::shared_ptr<park::FactoryResource> FactoryTable(park::SlotData::Type type,
                                                             const std::vector<FactoryLevel>& levels) {
    auto r = std::make_shared<park::FactoryResource>();
    r->type = type;
    for (const FactoryLevel& l : levels) {
      park::FactoryResource::LevelData d;
      d.ingredientInCountMax = l.in;
      d.ingredientOutCountMax = l.out;
      d.ingredientCount = l.count;
      d.cost = 100.0;
      r->levelDatas.push_back(d);
    }
    return r;
  }
  struct MachineLevel {
    std::vector<park::MachineResource::IngredientData> needs;
    double bonus;
  };
  static std::shared_ptr<park::MachineResource> MachineTable(const std::vector<MachineLevel>& levels) {
    auto r = std::make_shared<park::MachineResource>();
    r->type = park::SlotData::Type::ChipMachine;
    for (const MachineLevel& l : levels) {
      park::MachineResource::LevelData d;
      d.ingredientDatas = l.needs;
      d.bonus = l.bonus;
      d.cost = 100.0;
      r->levelDatas.push_back(d);
    }
    return r;
  }

  // A pad that holds `level` of the resource's slot kind; bodies are handed it directly.
  template <class Pad, class Resource>
  Pad* MakePad(const std::string& name, std::shared_ptr<Resource> resource, int level) {
    auto* pad = scene.CreateObject(name)->AddComponent<Pad>();
    pad->_slotResource = resource;
    // slotData() gives a reference, so this writes the pad's own record; the kind comes from the
    // resource to keep the two in step, and the resource must not be null.
    pad->slotData() = park::SlotData(resource->type, level, 100.0);
    return pad;
  }
};

}  // namespace production_test
