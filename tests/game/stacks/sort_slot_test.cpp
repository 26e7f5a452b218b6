#include "game/stacks/sort_slot.hpp"

#include <gtest/gtest.h>

#include "engine/engine.hpp"
#include "game/stacks/object_type.hpp"
#include "game/stacks/sort_manager.hpp"
#include "game/stacks/sort_object.hpp"

namespace park {
namespace {

using engine::Vec3;

struct SortSlotTest : ::testing::Test {
  engine::App app;
  engine::Scene& scene = app.scene();

  SortSlot* MakeStack(int columns, Vec3 at = Vec3(0)) {
    auto* root = scene.CreateObject("Stack");
    root->transform().SetPosition(at);
    auto* slot = root->AddComponent<SortSlot>();
    for (int i = 0; i < columns; ++i) {
      auto* col = scene.CreateObject(std::string(1, static_cast<char>('A' + i)), &root->transform());
      col->transform().SetLocalPosition(Vec3(static_cast<float>(i), 0, 0));
      slot->sortManagers.emplace_back(col->AddComponent<SortManager>());
    }
    return slot;
  }
  SortObject* MakeItem(float height = 0.25f, Vec3 at = Vec3(5, 0, 5)) {
    auto* obj = scene.CreateObject("Item" + std::to_string(items++));
    obj->transform().SetPosition(at);
    auto* item = obj->AddComponent<SortObject>();
    item->height = height;
    return item;
  }
  static std::string ColumnOf(const SortObject* item) { return item->sortManager->sceneObject()->name; }
  int items = 0;
};

TEST_F(SortSlotTest, EqualItemsFillTwoColumnsABBA) {
  SortSlot* slot = MakeStack(2);
  std::string order;
  for (int i = 0; i < 8; ++i) {
    SortObject* item = MakeItem();
    slot->AddObjectNotEffect(item);
    order += ColumnOf(item);
  }
  EXPECT_EQ(order, "ABBAABBA");
  EXPECT_EQ(slot->ObjectCount(), 8);
}

TEST_F(SortSlotTest, FirstItemGoesToTheFirstColumnAndLowerColumnsFillFirst) {
  SortSlot* slot = MakeStack(3);
  SortObject* first = MakeItem(0.5f);
  slot->AddObject(first);
  EXPECT_EQ(ColumnOf(first), "A");
  SortObject* second = MakeItem(0.1f);
  slot->AddObject(second);
  EXPECT_EQ(ColumnOf(second), "B");
  SortObject* third = MakeItem(0.1f);
  slot->AddObject(third);
  EXPECT_EQ(ColumnOf(third), "C");
  // B and C both hold 0.1; the kept order from the last sort is C, B, A, so C comes first.
  SortObject* fourth = MakeItem(0.1f);
  slot->AddObject(fourth);
  EXPECT_EQ(ColumnOf(fourth), "C");
}

TEST_F(SortSlotTest, AddedWithoutEffectIsPlacedAtOnceTurnedLikeItsColumn) {
  SortSlot* slot = MakeStack(1, Vec3(2, 0, 0));
  engine::Transform& column = *slot->sortManagers[0]->transform();
  column.SetEulerAngles(Vec3(0, 90, 0));
  SortObject* a = MakeItem(0.3f);
  SortObject* b = MakeItem(0.3f);
  b->transform()->SetEulerAngles(Vec3(10, 20, 30));
  slot->AddObjectNotEffect(a);
  slot->AddObjectNotEffect(b);
  EXPECT_EQ(b->transform()->parent(), &column);
  EXPECT_NEAR(glm::distance(b->transform()->localPosition(), Vec3(0, 0.3f, 0)), 0, 1e-5);
  EXPECT_NEAR(std::fabs(glm::dot(b->transform()->rotation(), column.rotation())), 1, 1e-5);
}

TEST_F(SortSlotTest, EndObjectIsTheHighestBaseEarlierColumnFirst) {
  SortSlot* slot = MakeStack(2);
  EXPECT_EQ(slot->EndObject(), nullptr);

  // One column: the last item still in it.
  SortSlot* single = MakeStack(1);
  SortObject* s1 = MakeItem();
  SortObject* s2 = MakeItem();
  single->AddObjectNotEffect(s1);
  single->AddObjectNotEffect(s2);
  EXPECT_EQ(single->EndObject(), s2);
  single->RemoveObject(s2);
  EXPECT_EQ(single->EndObject(), s1);

  // Columns of three and five equal items: the fifth of the taller column.
  auto* a = slot->sortManagers[0].Get();
  auto* b = slot->sortManagers[1].Get();
  std::vector<SortObject*> inB;
  for (int i = 0; i < 3; ++i) a->AddObjectNotEffect(MakeItem());
  for (int i = 0; i < 5; ++i) {
    inB.push_back(MakeItem());
    b->AddObjectNotEffect(inB.back());
  }
  EXPECT_EQ(slot->EndObject(), inB[4]);

  // Equal tops: the earlier column in the stack's current order wins.
  for (int i = 0; i < 2; ++i) a->AddObjectNotEffect(MakeItem());
  ASSERT_EQ(slot->sortManagers[0].Get(), a);
  EXPECT_EQ(slot->EndObject(), a->sortObjects.back().Get());

  // The rule looks at bases, not tops: a thick item low down loses to a thin one higher up.
  SortSlot* mixed = MakeStack(2);
  mixed->sortManagers[0]->AddObjectNotEffect(MakeItem(3.0f));
  SortObject* thinLow = MakeItem(0.1f);
  SortObject* thinHigh = MakeItem(0.1f);
  mixed->sortManagers[1]->AddObjectNotEffect(thinLow);
  mixed->sortManagers[1]->AddObjectNotEffect(thinHigh);
  EXPECT_EQ(mixed->EndObject(), thinHigh);
}

TEST_F(SortSlotTest, EndObjectAgreesWithTheHighestFirstOrderOfAllItems) {
  engine::Random::Seed(99);
  for (int round = 0; round < 40; ++round) {
    SortSlot* slot = MakeStack(1 + round % 4);
    const int n = engine::Random::Range(1, 12);
    for (int i = 0; i < n; ++i) {
      // Whole tenths, so equal heights really tie.
      SortObject* item = MakeItem(static_cast<float>(engine::Random::Range(1, 5)) / 10.0f);
      auto& column = slot->sortManagers[static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(slot->sortManagers.size())))];
      column->AddObjectNotEffect(item);
      // Some carry no kind mark, as bills do.
      if (const int mark = engine::Random::Range(0, 4); mark > 0)
        item->sceneObject()->AddComponent<ObjectType>()->ingredientType = static_cast<IngredientType>(mark - 1);
    }
    std::vector<SortObject*> all = slot->SortObjects();
    SortHighestFirst(all);
    ASSERT_EQ(slot->EndObject(), all.front()) << "round " << round;
    EXPECT_EQ(HighestFirst(slot->SortObjects()), all.front());
    for (int kind = 0; kind < 3; ++kind) {
      const auto type = static_cast<IngredientType>(kind);
      std::vector<SortObject*> matching;
      for (SortObject* item : slot->SortObjects())
        if (ObjectType::IsOfType(item, type)) matching.push_back(item);
      EXPECT_EQ(ObjectType::EndObjectOfType(slot, type), HighestFirst(matching)) << "round " << round << " kind " << kind;
    }
  }
  EXPECT_EQ(ObjectType::EndObjectOfType(nullptr, IngredientType::Chip), nullptr);
  // Half-way through a hand-over the item is measured in the column it went to.
  SortSlot* station = MakeStack(1);
  SortSlot* character = MakeStack(1);
  SortObject* moving = MakeItem(1.0f);
  station->AddObjectNotEffect(MakeItem(1.0f));
  station->AddObjectNotEffect(moving);
  station->AddObjectNotEffect(MakeItem(1.0f));  // its base is at 2 in the station
  character->AddObjectNotEffect(MakeItem(5.0f));
  character->AddObjectNotEffect(moving);  // its base is now at 5, in the character's column
  EXPECT_EQ(station->EndObject(), moving);
  EXPECT_EQ(HighestFirst(station->SortObjects()), moving);
}

TEST_F(SortSlotTest, RemoveSearchesColumnsNotTheItemsOwnReference) {
  SortSlot* source = MakeStack(1);
  SortSlot* target = MakeStack(2);
  SortObject* item = MakeItem();
  source->AddObjectNotEffect(item);
  // Add to the character first, remove from the station second: same result.
  target->AddObjectNotEffect(item);
  EXPECT_EQ(item->sortManager.Get(), target->sortManagers[0].Get());
  EXPECT_TRUE(source->RemoveObject(item));
  EXPECT_EQ(source->ObjectCount(), 0);
  EXPECT_EQ(target->ObjectCount(), 1);
  EXPECT_FALSE(source->RemoveObject(item));
  EXPECT_FALSE(source->RemoveObject(MakeItem()));
  EXPECT_EQ(target->ObjectCount(), 1);
}

TEST_F(SortSlotTest, PositionOfAnItemNotInItsColumnIsZero) {
  SortSlot* slot = MakeStack(1);
  SortManager* column = slot->sortManagers[0].Get();
  SortObject* under = MakeItem(0.4f);
  SortObject* item = MakeItem(0.4f);
  column->AddObjectNotEffect(under);
  column->AddObjectNotEffect(item);
  EXPECT_EQ(item->Index(), 1);
  EXPECT_NEAR(item->Position().y, 0.4f, 1e-6);
  column->RemoveObject(item);
  EXPECT_EQ(item->sortManager.Get(), column);  // it still names the column it left
  EXPECT_EQ(item->Index(), -1);
  EXPECT_EQ(item->Position(), Vec3(0));
  EXPECT_EQ(MakeItem()->Position(), Vec3(0));  // never placed
  EXPECT_FALSE(column->HasSortObject(item));
  EXPECT_TRUE(column->HasSortObject(under));
}

TEST_F(SortSlotTest, DestroyedItemsLeaveTheirColumn) {
  SortSlot* slot = MakeStack(1);
  SortManager* column = slot->sortManagers[0].Get();
  SortObject* bottom = MakeItem(0.5f);
  SortObject* top = MakeItem(0.5f);
  column->AddObjectNotEffect(bottom);
  column->AddObjectNotEffect(top);
  scene.Destroy(bottom->sceneObject());
  EXPECT_EQ(column->ObjectCount(), 1);
  EXPECT_NEAR(column->Height(), 0.5f, 1e-6);
  EXPECT_EQ(top->Index(), 0);
  EXPECT_EQ(slot->EndObject(), top);
  EXPECT_EQ(slot->SortObjects(), std::vector<SortObject*>{top});
}

// A count asked before an item goes (as stations waiting for room ask every frame) sees it go,
// and so does the count of its kind, however it goes; also an item half-way through a
// hand-over, listed by a column it no longer hangs below.
TEST_F(SortSlotTest, CountsSeeEveryWayAnItemGoes) {
  struct Case {
    const char* name;
    void (*go)(engine::Scene&, SortManager&, SortObject&);
  };
  const Case cases[] = {
      {"object destroyed", [](engine::Scene& s, SortManager&, SortObject& i) { s.Destroy(i.sceneObject()); }},
      {"mark destroyed", [](engine::Scene& s, SortManager&, SortObject& i) { s.Destroy(static_cast<engine::Component*>(&i)); }},
      {"removed", [](engine::Scene&, SortManager& c, SortObject& i) { c.RemoveObject(&i); }},
      {"handed over, then destroyed",
       [](engine::Scene& s, SortManager& c, SortObject& i) {
         auto* other = s.CreateObject("Hand")->AddComponent<SortManager>();
         other->AddObjectNotEffect(&i);
         EXPECT_EQ(other->ObjectCount(), 1);
         EXPECT_EQ(c.ObjectCount(), 2);
         EXPECT_EQ(c.CountOfType(IngredientType::Chip), 2);
         s.Destroy(i.sceneObject());
         EXPECT_EQ(other->ObjectCount(), 0);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SortSlot* slot = MakeStack(2);
    std::vector<SortObject*> items;
    for (int i = 0; i < 4; ++i) {
      items.push_back(MakeItem());
      items.back()->sceneObject()->AddComponent<ObjectType>()->ingredientType = IngredientType::Chip;
      slot->AddObjectNotEffect(items.back());
    }
    ASSERT_EQ(slot->ObjectCount(), 4);
    ASSERT_EQ(ObjectType::CountOfType(slot, IngredientType::Chip), 4);
    SortObject* leaving = items[1];
    c.go(scene, *leaving->sortManager.Get(), *leaving);
    EXPECT_EQ(slot->ObjectCount(), 3);
    EXPECT_EQ(slot->ObjectCount(), static_cast<int>(slot->SortObjects().size()));
    EXPECT_EQ(ObjectType::CountOfType(slot, IngredientType::Chip), 3);
    EXPECT_EQ(ObjectType::CountOfType(slot, IngredientType::Card), 0);
    EXPECT_EQ(ObjectType::EndObjectOfType(slot, IngredientType::Card), nullptr);
    EXPECT_NE(ObjectType::EndObjectOfType(slot, IngredientType::Chip), leaving);
  }
}

// A column that hangs outside its stack's tree is counted anew at every ask: what goes from it
// counts at once, though nothing changed in the stack's own tree.
TEST_F(SortSlotTest, ColumnsOutsideTheStackAreCountedAnew) {
  SortSlot* slot = MakeStack(1);
  auto* shelf = scene.CreateObject("Shelf")->AddComponent<SortManager>();
  slot->sortManagers.emplace_back(shelf);
  SortObject* item = MakeItem();
  shelf->AddObjectNotEffect(item);
  slot->AddObjectNotEffect(MakeItem());
  ASSERT_EQ(slot->ObjectCount(), 2);
  ASSERT_EQ(slot->ObjectCount(), 2);
  scene.Destroy(item->sceneObject());
  EXPECT_EQ(slot->ObjectCount(), 1);
}

// Kind counts see every column and only marks that are still there: an item without a mark,
// an item destroyed while listed and a mark taken off count for no kind.
TEST_F(SortSlotTest, KindCountsSeeLiveMarksInEveryColumn) {
  SortSlot* slot = MakeStack(2);
  auto add = [&](bool marked, IngredientType kind) {
    SortObject* item = MakeItem();
    if (marked) item->sceneObject()->AddComponent<ObjectType>()->ingredientType = kind;
    slot->AddObjectNotEffect(item);
    return item;
  };
  add(true, IngredientType::Box);
  add(true, IngredientType::Chip);
  add(true, IngredientType::Box);
  SortObject* bill = add(false, IngredientType::Box);
  SortObject* gone = add(true, IngredientType::Box);
  SortObject* unmarked = add(true, IngredientType::Card);
  // Asked before the marks change, as stations ask every frame.
  EXPECT_EQ(ObjectType::CountOfType(slot, IngredientType::Box), 3);
  EXPECT_EQ(ObjectType::CountOfType(slot, IngredientType::Card), 1);
  scene.Destroy(gone->sceneObject());
  scene.Destroy(unmarked->GetComponent<ObjectType>());

  EXPECT_EQ(ObjectType::CountOfType(slot, IngredientType::Box), 2);
  EXPECT_EQ(ObjectType::CountOfType(slot, IngredientType::Chip), 1);
  EXPECT_EQ(ObjectType::CountOfType(slot, IngredientType::Card), 0);
  EXPECT_EQ(ObjectType::CountOfType(nullptr, IngredientType::Box), 0);
  EXPECT_FALSE(ObjectType::IsOfType(bill, IngredientType::Box));
  EXPECT_FALSE(ObjectType::IsOfType(unmarked, IngredientType::Card));
  EXPECT_FALSE(ObjectType::IsOfType(nullptr, IngredientType::Box));
  // Every item is counted once, whichever of the two columns it went to.
  int all = 0;
  for (SortObject* item : slot->SortObjects())
    for (IngredientType kind : {IngredientType::Box, IngredientType::Chip, IngredientType::Card})
      all += ObjectType::IsOfType(item, kind);
  EXPECT_EQ(all, 3);
  // A mark put on later, or given another kind, counts at once.
  bill->sceneObject()->AddComponent<ObjectType>()->ingredientType = IngredientType::Chip;
  EXPECT_EQ(ObjectType::CountOfType(slot, IngredientType::Chip), 2);
  bill->GetComponent<ObjectType>()->ingredientType = IngredientType::Card;
  EXPECT_EQ(ObjectType::CountOfType(slot, IngredientType::Chip), 1);
  EXPECT_EQ(ObjectType::EndObjectOfType(slot, IngredientType::Card), bill);
}

}  // namespace
}  // namespace park

namespace park {
namespace {

using engine::Vec3;

std::shared_ptr<engine::EasingCurveAsset> ArcCurve() {
  auto a = std::make_shared<engine::EasingCurveAsset>();
  a->curve = engine::EasingCurve{{0, 0, 0, 4}, {0.5f, 1.3f, 0, 0}, {1, 1, -1, 0}};
  return a;
}

struct SortMoveTest : ::testing::Test {
  engine::App app;
  engine::Scene& scene = app.scene();
  SortManager* column = nullptr;

  void SetUp() override {
    auto* col = scene.CreateObject("Column");
    col->transform().SetPosition(Vec3(0, 1, 0));
    column = col->AddComponent<SortManager>();
  }
  SortObject* MakeItem(float height, Vec3 at) {
    auto* item = scene.CreateObject("Item")->AddComponent<SortObject>();
    item->transform()->SetPosition(at);
    item->height = height;
    item->acYUp = ArcCurve();
    return item;
  }
};

TEST_F(SortMoveTest, RemovingTheBottomItemSlidesTheOthersDown) {
  std::vector<SortObject*> items;
  for (int i = 0; i < 3; ++i) {
    items.push_back(MakeItem(0.5f, Vec3(0)));
    column->AddObjectNotEffect(items.back());
  }
  column->RemoveObject(items[0]);
  EXPECT_EQ(items[1]->Index(), 0);
  app.RunFrames(9);  // half-way: still moving
  EXPECT_GT(items[2]->transform()->localPosition().y, 0.5f + 1e-3f);
  app.RunFrames(10);
  EXPECT_NEAR(items[1]->transform()->localPosition().y, 0, 1e-5);
  EXPECT_NEAR(items[2]->transform()->localPosition().y, 0.5f, 1e-5);
  // Slid along the axis, never off it, and aligned again after the tumble.
  EXPECT_NEAR(items[2]->transform()->localPosition().x, 0, 1e-6);
  EXPECT_NEAR(std::fabs(items[2]->transform()->localRotation().w), 1, 1e-5);
  // The removed item stays where it was, still attached.
  EXPECT_EQ(items[0]->transform()->parent(), column->transform());
}

TEST_F(SortMoveTest, AnItemAddedWithEffectArcsIn) {
  column->AddObjectNotEffect(MakeItem(0.5f, Vec3(0)));
  SortObject* item = MakeItem(0.5f, Vec3(2, 1, 0));  // beside the column, level with its base
  column->AddObject(item);
  EXPECT_EQ(item->transform()->parent(), column->transform());
  float highest = -1;
  int frames = 0;
  while (frames < 30 && (frames == 0 || engine::App::Current().tweens().IsTweening(item->transform()))) {
    app.Frame();
    ++frames;
    highest = std::max(highest, item->transform()->localPosition().y);
  }
  EXPECT_NEAR(frames, 18, 1);  // 0.3 s
  EXPECT_GT(highest, 0.5f * 1.2f);  // overshoots its place
  EXPECT_NEAR(glm::distance(item->transform()->localPosition(), Vec3(0, 0.5f, 0)), 0, 1e-5);
}

TEST_F(SortMoveTest, ThrowToAPointKeepsTheParent) {
  SortObject* item = MakeItem(0.5f, Vec3(0));
  column->AddObjectNotEffect(item);
  auto* point = scene.CreateObject("Trash");
  point->transform().SetPosition(Vec3(3, 2, -1));
  item->MoveToWorldPosition(point, 0.3f);
  app.RunFrames(20);
  EXPECT_NEAR(glm::distance(item->transform()->position(), Vec3(3, 2, -1)), 0, 1e-4);
  EXPECT_EQ(item->transform()->parent(), column->transform());
  // Already there: nothing starts.
  item->MoveToWorldPosition(point, 0.3f);
  EXPECT_FALSE(engine::App::Current().tweens().IsTweening(item->transform()));
}

}  // namespace
}  // namespace park
