/*
 * Checks how a character gets its model when it wakes, and how its stack limits what it carries
 * and drives the carry pose. The fixture publishes a catalogue with one entry, for the player,
 * through the shared GameResource instance. Make then assembles a character with its anchors,
 * stack and animation, and wakes it once everything is wired. The catalogue, or the customer
 * manager for visitors, must therefore be in place before Make is called. Teardown clears the
 * shared instance so that no later test sees objects of a finished app.
 */
#include "game/stacks/character.hpp"

#include <gtest/gtest.h>

#include "engine/anim/animation_controller.hpp"
#include "engine/engine.hpp"
#include "game/core/game_resource.hpp"
#include "game/stacks/character_animation.hpp"
#include "game/stacks/customer_manager.hpp"
#include "game/stacks/sort_manager.hpp"
#include "game/stacks/sort_object.hpp"
#include "game/stacks/sort_slot.hpp"

namespace park {
namespace {

using engine::Vec3;
using Type = park::CharacterData::Type;

struct CharacterTest : ::testing::Test {
  engine::App app;
  engine::Scene& scene = app.scene();
  engine::SceneObject* templates = nullptr;
  engine::SceneObject* playerModel = nullptr;

  void SetUp() override {
    // The templates hang below an inactive object, so they stay inactive in the scene themselves
    // and serve only as sources for copies.
    templates = scene.CreateObject("Templates");
    templates->SetActive(false);
    playerModel = Model("PlayerModel", true);
    auto catalogue = std::make_shared<GameResource>();
    catalogue->characterDatas.push_back({Type::Player, playerModel});
    GameResource::SetInstance(catalogue);
  }
  void TearDown() override { GameResource::SetInstance(nullptr); }

  // A model template; `deepController` puts its controller one level down.
  engine::SceneObject* Model(const std::string& name, bool deepController = false) {
    auto* m = scene.CreateObject(name, &templates->transform());
    // An off-centre position on purpose: a copy that ends up at local zero shows that the
    // character placed it and did not just keep the template's offset.
    m->transform().SetLocalPosition(Vec3(3, 3, 3));
    auto* holder = deepController ? scene.CreateObject("Rig", &m->transform()) : m;
    holder->AddComponent<engine::AnimationController>();
    return m;
  }

  // A character built whole before it wakes, as a scene file or a template copy is.
  Character* Make(Type type, int capacity = 30) {
    // Between BeginBuild and EndBuild the components do not wake yet. The type, anchors, stack and
    // capacity set below must all be there when the character does, because it picks and places
    // its model then.
    scene.BeginBuild();
    auto* obj = scene.CreateObject(type == Type::Customer ? "Visitor" : "Player");
    auto* anchor = scene.CreateObject("Body", &obj->transform());
    auto* main = scene.CreateObject("Main", &obj->transform());
    auto* stackObj = scene.CreateObject("Stack", &obj->transform());
    auto* stack = stackObj->AddComponent<SortSlot>();
    stack->sortManagers.emplace_back(scene.CreateObject("Column", &stackObj->transform())->AddComponent<SortManager>());
    obj->AddComponent<CharacterAnimation>();
    auto* c = obj->AddComponent<Character>();
    c->type = type;
    c->parent = &anchor->transform();
    c->_mainParent = &main->transform();
    c->sortSlot = stack;
    c->objectCountMax = capacity;
    scene.EndBuild();
    return c;
  }
  SortObject* Item() { return scene.CreateObject("Item")->AddComponent<SortObject>(); }
};

TEST_F(CharacterTest, PlayerModelIsMadeUnderItsAnchorWithItsController) {
  Character* c = Make(Type::Player);
  ASSERT_TRUE(c->character);
  EXPECT_EQ(c->character->transform().parent(), c->parent.Get());
  EXPECT_EQ(c->character->transform().localPosition(), Vec3(0));
  ASSERT_NE(c->CharacterData(), nullptr);
  EXPECT_EQ(c->CharacterData()->type, Type::Player);
  // The player's template has its controller one level down, so this holds only if the animator is
  // searched for among the children and not just on the model's root.
  EXPECT_EQ(c->characterAnimation->animator.Get(),
            c->character->GetComponentInChildren<engine::AnimationController>());
  // The stack rides on the anchor.
  EXPECT_EQ(c->sortSlot->transform()->parent(), c->parent.Get());
}

TEST_F(CharacterTest, KindWithoutCatalogueEntryHasNoModel) {
  // The capture must be open before Make, since the warning is written while the character wakes.
  engine::LogCapture log;
  Character* c = Make(Type::Bot);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "no model template"));
  EXPECT_EQ(c->CharacterData(), nullptr);
  EXPECT_FALSE(c->character);
  EXPECT_FALSE(c->characterAnimation->animator);
}

TEST_F(CharacterTest, VisitorsTakeModelsInRotation) {
  auto* customers = scene.CreateObject("Customers")->AddComponent<CustomerManager>();
  // Three templates but only two in use: the rotation leaves out the last one, so four visitors
  // get 0, 1, 0, 1 and Visitor2 never appears.
  std::vector<engine::SceneObject*> models{Model("Visitor0"), Model("Visitor1"), Model("Visitor2")};
  for (auto* m : models) customers->_customerPrefabs.emplace_back(m);
  std::vector<std::string> got;
  for (int i = 0; i < 4; ++i) {
    Character* c = Make(Type::Customer);
    ASSERT_TRUE(c->character);
    // A visitor's model hangs on _mainParent, unlike the player's, which hangs on parent.
    EXPECT_EQ(c->character->transform().parent(), c->_mainParent.Get());
    got.push_back(c->character->name);
  }
  EXPECT_EQ(got, (std::vector<std::string>{"Visitor0(Clone)", "Visitor1(Clone)", "Visitor0(Clone)", "Visitor1(Clone)"}));
}

TEST_F(CharacterTest, CapacityAndCarryPose) {
  Character* c = Make(Type::Player, 2);
  auto* controller = c->characterAnimation->animator.Get();
  ASSERT_NE(controller, nullptr);
  app.Frame();
  // The fallback of -1 tells a blend that was written as 0 from one that was never set.
  EXPECT_FLOAT_EQ(controller->GetFloat("Idle_Blend", -1), 0);

  SortObject* a = Item();
  EXPECT_TRUE(c->AddObject(a));
  EXPECT_FALSE(c->IsObjectMax());
  app.Frame();
  // One item of the two allowed is enough for the full carry pose; the blend does not grow with
  // the load.
  EXPECT_FLOAT_EQ(controller->GetFloat("Idle_Blend"), 1);
  EXPECT_FLOAT_EQ(controller->GetFloat("Move_Blend"), 1);

  EXPECT_TRUE(c->AddObject(Item()));
  EXPECT_TRUE(c->IsObjectMax());
  SortObject* refused = Item();
  // The third item goes beyond the capacity of 2. A refusal must leave both sides untouched: the
  // stack still counts 2 and the item belongs to no column.
  EXPECT_FALSE(c->AddObject(refused));
  EXPECT_EQ(c->sortSlot->ObjectCount(), 2);
  EXPECT_FALSE(refused->sortManager);

  // Once the last item is gone, the next frame must bring both blends back to 0.
  for (SortObject* item : c->sortSlot->SortObjects()) c->sortSlot->RemoveObject(item);
  app.Frame();
  EXPECT_FLOAT_EQ(controller->GetFloat("Idle_Blend", -1), 0);
  EXPECT_FLOAT_EQ(controller->GetFloat("Move_Blend", -1), 0);
}

}  // namespace
}  // namespace park
