/*
 * Opens a park area and remembers that it is open. LoadSaves only restores the flags from the
 * store; OpenLocation does the visible work, changing materials, cover, walkable regions and red
 * lines, and then stores the state. An area bought during play also brings in a visitor and
 * advances a quest. The managers it calls on may be absent from the scene: that step is skipped
 * with a warning and the rest of the opening goes on.
 */
#include "game/meta/location.hpp"

#include <algorithm>

#include "engine/core/log.hpp"
#include "engine/core/saturate.hpp"
#include "engine/nav/nav_region.hpp"
#include "engine/reflect/registry.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/scene/scene.hpp"
#include "game/characters/game_loader.hpp"
#include "game/core/parser.hpp"
#include "game/core/pref_store.hpp"
#include "game/economy/red_lines.hpp"
#include "game/meta/daily_quest.hpp"
#include "game/meta/daily_quests_manager.hpp"
#include "game/meta/location_manager.hpp"
#include "game/meta/state_manager.hpp"

namespace park {

JP_REGISTER_COMPONENT(Location);

namespace {
// Warns once per text for the whole run, since the list is static and shared by all areas.
void ReportMissing(const char* what) {
  static std::vector<std::string> reported;
  if (std::find(reported.begin(), reported.end(), what) != reported.end()) return;
  reported.emplace_back(what);
  engine::Log::Warning(std::string("[Location] No ") + what + " in the park: an area opened without it");
}
}  // namespace

void Location::Describe(engine::Fields& f) {
  f("_renders", _renders);
  f("_closedPlane", _closedPlane);
  f("ID", ID);
  f("_isSavesLoaded", _isSavesLoaded);
  f("_isClosed", _isClosed);
  f("_navRegions", _navRegions);
}

void Location::OnStart() {
  if (!LocationManager::Instance())
    engine::Log::Warning("[Location] Area " + std::to_string(ID) + " on " + sceneObject()->Path() +
                         " has no LocationManager in the park: buying its pad does not open it");
}

std::string Location::OpenKey() const { return kOpenKeyPrefix + std::to_string(ID); }

bool Location::IsRoad(const std::string& objectName) { return Parser::ParseString(objectName) == kRoadName; }

// A missing key reads as 0 and leaves both flags as they were; nothing in the scene changes here.
void Location::LoadSaves() {
  if (PrefStore::GetInt(OpenKey(), 0) == 1) {
    _isSavesLoaded = true;
    _isClosed = false;
  }
}

void Location::ApplyOpenMaterials() {
  LocationManager* manager = LocationManager::Instance();
  if (!manager) {
    ReportMissing("LocationManager (open materials)");
    return;
  }
  for (const auto& r : _renders) {
    engine::MeshRenderer* renderer = r.Get();
    if (!renderer) continue;
    renderer->SetSharedMaterial(IsRoad(renderer->sceneObject()->name) ? manager->RoadOpenLocationMaterial
                                                                      : manager->OpenLocationMaterial);
  }
}

// Wakes the first inactive visitor among the first five of the pool and counts it as served and in
// the visitor total. If all of them are already active, nobody comes and nothing is counted.
void Location::SendReserveVisitor() {
  GameLoader* loader = GameLoader::Instance.Get();
  if (!loader) {
    ReportMissing("GameLoader (reserve visitors)");
    return;
  }
  const auto& pool = loader->customers;
  // A pool of 3 gives a reserve of 3, which keeps the index below within the list.
  const int reserve = std::min<int>(kReserveVisitors, static_cast<int>(pool.size()));
  if (reserve < kReserveVisitors)
    engine::Log::Warning("[Location] The visitor pool holds " + std::to_string(pool.size()) +
                         " visitors, fewer than its reserve of 5");
  for (int i = 0; i < reserve; ++i) {
    engine::SceneObject* visitor = pool[static_cast<std::size_t>(i)].Get();
    if (!visitor || visitor->activeSelf()) continue;
    visitor->SetActive(true);
    if (DailyQuestsManager* quests = DailyQuestsManager::Instance())
      quests->SetServedVisitors(engine::SaturatingAdd(quests->ServedVisitors(), 1));
    else ReportMissing("DailyQuestsManager (served visitors)");
    if (StateManager* stats = StateManager::Instance()) stats->SetVisitorsCount(engine::SaturatingAdd(stats->VisitorsCount(), 1));
    else ReportMissing("StateManager (visitor count)");
    // One visitor per opening: the loop ends at the first one woken.
    return;
  }
}

// The quest of opened areas is the one in slot 0, so the order of the quest list matters here.
void Location::AdvanceAreaQuest() {
  DailyQuestsManager* quests = DailyQuestsManager::Instance();
  if (!quests) {
    ReportMissing("DailyQuestsManager (areas quest)");
    return;
  }
  if (DailyQuest* first = quests->Quest(0)) first->SetAlreadyActionCount(first->AlreadyActionCount() + 1);
}

// Run it once per purchase: it does not check whether the area is already open, so each call with
// Start false wakes another visitor and advances the quest again. With Start true those two steps
// are left out, and a reopened area is not counted as a new one.
void Location::OpenLocation(bool Start) {
  ApplyOpenMaterials();
  if (engine::SceneObject* cover = _closedPlane.Get()) cover->SetActive(false);
  _isClosed = false;
  for (const auto& region : _navRegions)
    if (engine::NavRegion* r = region.Get()) r->Open();
  // The red lines are looked up on this area's own object, and an area without them opens just the
  // same.
  if (RedLines* lines = GetComponent<RedLines>()) lines->RedLinesEnable();
  if (!Start) {
    SendReserveVisitor();
    AdvanceAreaQuest();
  }
  PrefStore::SetInt(OpenKey(), 1);
}

}  // namespace park
