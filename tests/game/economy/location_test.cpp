// Park areas and red lines: opening during play and at start, the road material, the red-line
// sets, and markings that touch.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/nav/nav_region.hpp"
#include "engine/physics/collider.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "game/characters/game_loader.hpp"
#include "game/core/park_context.hpp"
#include "game/economy/red_line.hpp"
#include "game/economy/red_lines.hpp"
#include "game/economy/red_lines_manager.hpp"
#include "game/meta/daily_quest.hpp"
#include "game/meta/daily_quests_data.hpp"
#include "game/meta/daily_quests_manager.hpp"
#include "game/meta/location.hpp"
#include "game/meta/location_manager.hpp"
#include "game/meta/state_manager.hpp"
#include "tests/game/meta/meta_fixture.hpp"

namespace meta_test {
namespace {

using park::Location;

// Builds a small park with two areas, three red-line sets, a quest board, statistics and a visitor
// pool. Tests may change areaSet and withLoader, but only a StartPark call after that uses the new
// values.
struct LocationTest : MetaTest {
  Location* area = nullptr;
  Location* second = nullptr;
  park::LocationManager* manager = nullptr;
  park::RedLinesManager* lines = nullptr;
  park::DailyQuestsManager* board = nullptr;
  park::StateManager* stats = nullptr;
  engine::SceneObject* pad = nullptr;
  engine::SceneObject* cover = nullptr;
  engine::NavRegion* region = nullptr;
  std::vector<engine::MeshRenderer*> renders;
  std::vector<engine::SceneObject*> sets;
  std::shared_ptr<engine::Material> closed = std::make_shared<engine::Material>();
  std::shared_ptr<engine::Material> open = std::make_shared<engine::Material>();
  std::shared_ptr<engine::Material> road = std::make_shared<engine::Material>();
  // The red-line set that the first area shows when it opens. Sets 0 to 2 exist.
  int areaSet = 2;
  bool withLoader = true;

  LocationTest() {
    catalogueSetup = [](park::GameResource& c) {
      c.customerPrefab = engine::Resources::TemplateStore().CreateObject("Visitor");
    };
  }

  // May be called several times in one test: the store keeps its values between starts, which is
  // how the tests about saved games play a second session.
  void StartPark() {
    Start([this](engine::Scene& s) {
      // The lists would otherwise still hold the objects of the earlier start ahead of the new
      // ones, and the indexes used by the tests would be wrong.
      renders.clear();
      sets.clear();
      Add<park::EveryDayManager>(s, "Day");
      stats = Add<park::StateManager>(s, "Stats");
      board = Add<park::DailyQuestsManager>(s, "Board");
      auto data = std::make_shared<park::DailyQuestsData>();
      // The first quest needs just 2 actions, so a test can reach its cap; the others need 10.
      for (int i = 0; i < 6; ++i) data->QuestDatas.emplace_back().ActionCount = i == 0 ? 2 : 10;
      board->DailyQuestsData = data;
      for (int i = 0; i < 3; ++i) board->quests.emplace_back(Add<park::DailyQuest>(s, "Slot"));
      if (withLoader) {
        auto* loader = Add<park::GameLoader>(s, "Loader");
        loader->customerStart = &s.CreateObject("CustomerStart")->transform();
      }

      lines = Add<park::RedLinesManager>(s, "RedLines");
      for (int i = 0; i < 3; ++i) {
        sets.push_back(s.CreateObject("Set" + std::to_string(i)));
        // Set 0 is the one the scene shows by itself when nothing is stored.
        sets.back()->SetActive(i == 0);
        lines->_redLines.emplace_back(sets.back());
      }

      manager = Add<park::LocationManager>(s, "Areas");
      manager->OpenLocationMaterial = open;
      manager->RoadOpenLocationMaterial = road;
      pad = s.CreateObject("PadA");
      area = pad->AddComponent<Location>();
      area->ID = 3;
      pad->AddComponent<park::RedLines>()->id = areaSet;
      // Two names that count as road and two that do not, "roadside" being the near miss.
      for (const char* name : {"road", "road_2", "roadside", "Ground"}) {
        renders.push_back(Add<engine::MeshRenderer>(s, name, &pad->transform()));
        renders.back()->SetSharedMaterial(closed);
        area->_renders.emplace_back(renders.back());
      }
      cover = s.CreateObject("Cover", &pad->transform());
      area->_closedPlane = cover;
      region = Add<engine::NavRegion>(s, "AreaFloor", &pad->transform());
      // The floor starts closed to walkers, so finding it open later proves that the area opened
      // it.
      region->open = false;
      area->_navRegions.emplace_back(region);

      second = Add<Location>(s, "PadB");
      second->ID = 4;
      second->sceneObject()->AddComponent<park::RedLines>()->id = 1;
      manager->_locations = {area, second};
    });
  }
  // Reads the loader's list afresh on each call, so the result is right after a restart or a
  // resize.
  std::vector<engine::SceneObject*> Pool() {
    std::vector<engine::SceneObject*> out;
    for (const auto& v : park::GameLoader::Instance->customers) out.push_back(v.Get());
    return out;
  }
  // Gives the index of the one visible set, -1 for none and -2 for more than one. Comparing with
  // an index therefore also checks that the other sets are hidden.
  int ShownSet() {
    int shown = -1;
    for (std::size_t i = 0; i < sets.size(); ++i)
      if (sets[i]->activeSelf()) shown = shown == -1 ? static_cast<int>(i) : -2;
    return shown;
  }
};

TEST_F(LocationTest, AnAreaBoughtDuringPlayComesInWithTheNextReserveVisitor) {
  StartPark();
  ASSERT_EQ(Pool().size(), 5u);
  for (auto* v : Pool()) EXPECT_FALSE(v->activeSelf());
  // With visitors 0 and 1 already in the park, the next one in reserve is number 2.
  Pool()[0]->SetActive(true);
  Pool()[1]->SetActive(true);
  // Taken before the purchase, so the checks below measure only what the purchase adds.
  const int served = board->ServedVisitors(), visitors = stats->VisitorsCount();

  park::ParkContext::Of(scene()).OpenLocation(*pad);  // the pad's first purchase
  EXPECT_FALSE(area->IsClosed());
  EXPECT_FALSE(cover->activeSelf());
  EXPECT_TRUE(region->open);
  EXPECT_TRUE(Pool()[2]->activeSelf());
  EXPECT_FALSE(Pool()[3]->activeSelf());
  EXPECT_EQ(board->ServedVisitors(), served + 1);
  EXPECT_EQ(stats->VisitorsCount(), visitors + 1);
  EXPECT_EQ(board->Quest(0)->AlreadyActionCount(), 1);
  EXPECT_EQ(ShownSet(), 2);
  // The key ends in the area's ID, here 3, so changing an ID would lose its saved state.
  EXPECT_EQ(store().GetInt("LocationOpen3"), 1);
  EXPECT_EQ(store().GetInt(park::RedLinesManager::kRedLineIdKey), 2);
  EXPECT_EQ(renders[0]->sharedMaterial(), road);
  EXPECT_EQ(renders[1]->sharedMaterial(), road);
  EXPECT_EQ(renders[2]->sharedMaterial(), open);
  EXPECT_EQ(renders[3]->sharedMaterial(), open);

  // A pad without an area opens nothing.
  engine::SceneObject* plain = scene().CreateObject("PlainPad");
  park::ParkContext::Of(scene()).OpenLocation(*plain);
  // Visitor 3 is still waiting, so the plain pad used up no one from the reserve.
  EXPECT_FALSE(Pool()[3]->activeSelf());
}

TEST_F(LocationTest, TheReserveRunsOutAfterFiveAreasAndTheQuestIsCapped) {
  StartPark();
  // Six openings against a pool of five: the last finds nobody left and must not fail. The area is
  // open after the first call, yet each further one still brings a visitor.
  for (int i = 0; i < 6; ++i) area->OpenLocation(false);
  for (auto* v : Pool()) EXPECT_TRUE(v->activeSelf());
  EXPECT_EQ(stats->VisitorsCount(), 5);
  // Progress stops at the quest's own count of 2 although more openings follow.
  EXPECT_EQ(board->Quest(0)->AlreadyActionCount(), 2);
}

TEST_F(LocationTest, ASavedAreaReopensAtStartWithoutVisitorsOrQuestProgress) {
  // This first start only provides a store to write to; the second one reads what was put there.
  StartPark();
  store().SetInt("LocationOpen3", 1);
  store().SetInt(park::RedLinesManager::kRedLineIdKey, 0);
  StartPark();
  EXPECT_TRUE(area->IsSavesLoaded());
  EXPECT_FALSE(area->IsClosed());
  EXPECT_FALSE(cover->activeSelf());
  EXPECT_TRUE(region->open);
  EXPECT_TRUE(second->IsClosed());
  // The saved area comes back without drawing on the reserve, so a reload does not count the same
  // visitors twice.
  for (auto* v : Pool()) EXPECT_FALSE(v->activeSelf());
  EXPECT_EQ(stats->VisitorsCount(), 0);
  EXPECT_EQ(board->Quest(0)->AlreadyActionCount(), 0);
  EXPECT_EQ(store().GetInt("LocationOpen3"), 1);
  EXPECT_EQ(ShownSet(), 2);  // the area's own set, the stored one being 0
}

TEST_F(LocationTest, RoadMaterialGoesByTheNameBeforeTheFirstUnderscore) {
  const struct {
    const char* name;
    bool road;
  } rows[] = {{"road", true},  {"road_2", true},    {"road_", true},  {"roadside", false},
              {"Road", false}, {"_road", false},    {"", false},      {"road_side_3", true}};
  // The name must match exactly, with case, up to the underscore: "road_side_3" is cut to "road"
  // and counts, while "_road" is cut to nothing and does not.
  for (const auto& r : rows) EXPECT_EQ(Location::IsRoad(r.name), r.road) << r.name;
}

TEST_F(LocationTest, StoredRedLineIds) {
  const struct {
    int stored;
    bool areaOpen;  // area 3 (set 2) reopens first
    int shown;
    bool warned;
  } rows[] = {
      {0, false, 0, false},  // the scene's own arrangement
      {1, false, 1, false}, {2, false, 2, false},
      {1, true, 1, false},  // the stored set wins over the reopened area's
      {0, true, 2, false},  {7, false, 0, true}, {-1, false, 0, false},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(std::to_string(r.stored) + (r.areaOpen ? " with the area open" : ""));
    StartPark();
    // Removes what the rows before this one stored, such as an open area.
    store().DeleteAll();
    store().SetInt(park::RedLinesManager::kRedLineIdKey, r.stored);
    if (r.areaOpen) store().SetInt("LocationOpen3", 1);
    // Capturing starts after the first start, so only warnings from the start under test are seen.
    engine::LogCapture log;
    StartPark();
    EXPECT_EQ(ShownSet(), r.shown);
    // An id past the last set, such as 7, warns; -1 falls back to the scene's arrangement without
    // a warning.
    EXPECT_EQ(log.Contains(engine::LogLevel::Warning, "Red-line set"), r.warned);
    Quit();
    // What is on screen when the game quits is what gets stored, so the unknown 7 is replaced by
    // 0.
    EXPECT_EQ(store().GetInt(park::RedLinesManager::kRedLineIdKey), r.warned ? 0 : r.shown);
  }
}

TEST_F(LocationTest, AnAreaNamingAMissingSetOpensWithAWarning) {
  areaSet = 9;
  StartPark();
  engine::LogCapture log;
  area->OpenLocation(false);
  EXPECT_FALSE(area->IsClosed());
  // The set shown before stays, so a bad id does not leave the park without red lines.
  EXPECT_EQ(ShownSet(), 0);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "Red-line set 9"));
}

TEST_F(LocationTest, AShortOrMissingVisitorPoolIsSkippedWithAWarning) {
  StartPark();
  // Cuts the pool from five visitors to two, fewer than an area expects to find.
  park::GameLoader::Instance->customers.resize(2);
  {
    engine::LogCapture log;
    area->OpenLocation(false);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "fewer than its reserve"));
    // Despite the warning, the visitors that do exist are still used.
    EXPECT_TRUE(Pool()[0]->activeSelf());
  }
  withLoader = false;
  // The opening above was saved; without clearing it, the area would already reopen during the
  // next start.
  store().DeleteAll();
  StartPark();
  engine::LogCapture log;
  area->OpenLocation(false);
  EXPECT_FALSE(area->IsClosed());
  // The quest counts the opening even when there is no loader to supply a visitor.
  EXPECT_EQ(board->Quest(0)->AlreadyActionCount(), 1);
}

TEST_F(LocationTest, AMarkingHidesWhenItTouchesAHigherOne) {
  StartPark();
  auto marking = [&](int number) {
    engine::SceneObject* obj = scene().CreateObject("Marking" + std::to_string(number));
    obj->tag = park::RedLine::kTag;
    obj->AddComponent<park::RedLine>()->Number = number;
    return obj;
  };
  engine::SceneObject* low = marking(3);
  engine::SceneObject* high = marking(5);
  // Its number 9 is higher than 3, so it is the missing tag alone that keeps the low marking
  // visible.
  engine::SceneObject* untagged = marking(9);
  untagged->tag = "Untagged";
  auto* lowCollider = low->AddComponent<engine::BoxCollider>();
  auto* highCollider = high->AddComponent<engine::BoxCollider>();
  auto* otherCollider = untagged->AddComponent<engine::BoxCollider>();

  // Contacts are passed in by hand, so the order is fixed and no physics step is needed.
  low->GetComponent<park::RedLine>()->OnContact(*otherCollider);
  EXPECT_TRUE(low->activeSelf());
  high->GetComponent<park::RedLine>()->OnContact(*lowCollider);
  EXPECT_TRUE(high->activeSelf());
  // The same pair as before, now seen from the lower side: 3 is below 5, so this one hides. Only
  // the lower marking gives way, so a touching pair always leaves one visible.
  low->GetComponent<park::RedLine>()->OnContact(*highCollider);
  EXPECT_FALSE(low->activeSelf());
}

}  // namespace
}  // namespace meta_test
