#pragma once
// A small park for station, pad and HUD tests: the manager frame with a live record, characters
// with a body, a carried stack and a mover whose direction a test sets, zones and items.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/engine.hpp"
#include "engine/physics/physics_world.hpp"
#include "game/core/game.hpp"
#include "game/core/game_manager.hpp"
#include "game/core/game_resource.hpp"
#include "game/core/slot_data.hpp"
#include "game/stacks/character.hpp"
#include "game/stacks/mover.hpp"
#include "game/stacks/object_type.hpp"
#include "game/stacks/sort_manager.hpp"
#include "game/stacks/sort_object.hpp"
#include "game/stacks/sort_slot.hpp"
#include "tests/game/park_parts.hpp"

namespace station_test {

// A mover that walks only when a test says so.
class TestMover : public park::Mover {
  JP_COMPONENT(TestMover)
 public:
  void OnUpdate() override {}
};

struct StationTest : ::testing::Test {
  engine::App app;
  engine::Scene& scene = app.scene();
  int made = 0;

  StationTest() {
    park::GameManager::SetState(park::GameState::None);
    park::GameResource::SetInstance(nullptr);
  }
  ~StationTest() override {
    park::GameResource::SetInstance(nullptr);
    park::GameManager::SetState(park::GameState::None);
  }

  park::SortSlot* MakeStack(engine::Transform* parent, int columns = 1) {
    return park_parts::MakeStack(scene, parent, columns);
  }

  // A character at `at` with an empty carried stack and a mover the test steers.
  park::Character* MakeCharacter(const std::string& name, engine::Vec3 at = engine::Vec3(0), int capacity = 30) {
    park::Character* character = park_parts::MakeCharacter(scene, name, at, capacity);
    character->sceneObject()->AddComponent<TestMover>();
    return character;
  }
  static TestMover* MoverOf(park::Character* c) { return c->GetComponent<TestMover>(); }

  // A station zone of 4 x 4 x 4 at `at` carrying component T.
  template <class T>
  T* MakeZone(const std::string& name, engine::Vec3 at = engine::Vec3(0)) {
    engine::SceneObject* obj = scene.CreateObject(name);
    obj->transform().SetPosition(at);
    auto* zone = obj->AddComponent<engine::BoxCollider>();
    zone->isTrigger = true;
    zone->size = engine::Vec3(4, 4, 4);
    return obj->AddComponent<T>();
  }

  park::SortObject* MakeItem(const std::string& name, park::IngredientType type, bool marked = true) {
    engine::SceneObject* obj = scene.CreateObject(name);
    obj->transform().SetPosition(engine::Vec3(20, 0, 20));
    if (marked) obj->AddComponent<park::ObjectType>()->ingredientType = type;
    return obj->AddComponent<park::SortObject>();
  }
  // Items placed at once on a stack, bottom first.
  void Fill(park::SortSlot* stack, int n, const std::string& name = "Box",
            park::IngredientType type = park::IngredientType::Box) {
    for (int i = 0; i < n; ++i) stack->AddObjectNotEffect(MakeItem(name + std::to_string(made++), type));
  }

  std::uint64_t Steps() { return app.physics().StepCount(); }
  // Runs frames until `steps` more physics steps have run.
  void RunSteps(std::uint64_t steps) {
    const std::uint64_t until = Steps() + steps;
    ASSERT_TRUE(app.RunUntil(10000, [&] { return Steps() >= until; }));
  }
};

// The manager frame and its Game, built as a loaded scene is; the Game holds `catalogue`'s
// default record once it has woken.
struct ParkTest : StationTest {
  park::GameManager* frame = nullptr;
  park::Game* game = nullptr;
  std::shared_ptr<park::GameResource> catalogue = std::make_shared<park::GameResource>();

  // Call between scene.BeginBuild() and scene.EndBuild().
  void BuildFrame() {
    park::GameResource::SetInstance(catalogue);
    engine::SceneObject* root = scene.CreateObject("Managers");
    frame = root->AddComponent<park::GameManager>();
    game = scene.CreateObject("Game", &root->transform())->AddComponent<park::Game>();
    frame->managers = {game};
    scene.CreateObject("PlayerSpot")->tag = "Player";
  }
  park::GameData& record() { return game->gameData; }
};

}  // namespace station_test
