/*
 * Keeps one reachable manager that links a purchase signal to opening the area on the purchased
 * object, and reopens saved areas when it starts. The signal is connected at wake, so purchases
 * are handled before the saved list is walked, and destruction gives up both.
 */
#include "game/meta/location_manager.hpp"

#include "engine/reflect/registry.hpp"
#include "engine/render/material.hpp"
#include "engine/scene/scene_object.hpp"
#include "game/core/park_context.hpp"
#include "game/meta/location.hpp"

namespace park {

JP_REGISTER_COMPONENT(LocationManager, LocationManager::kExecutionOrder);

void LocationManager::Describe(engine::Fields& f) {
  f("_locations", _locations);
  f("OpenLocationMaterial", OpenLocationMaterial);
  f("RoadOpenLocationMaterial", RoadOpenLocationMaterial);
}

void LocationManager::OnWake() {
  instance = this;
  // A pad's first purchase opens the area its object carries.
  if (ParkContext* park = ParkContext::Of(*this))
    openLocation_ = park->openLocation.Connect([](engine::SceneObject& pad) {
      if (Location* area = pad.GetComponent<Location>()) area->OpenLocation(false);
    });
}

void LocationManager::OnDestroyed() {
  // Only the current holder clears the shared reference, so a replaced manager cannot unseat its
  // successor.
  if (instance.LifeHandle() != LifeHandle()) return;
  instance.Reset();
  openLocation_.Disconnect();
}

void LocationManager::OnStart() {
  for (const auto& ref : _locations) {
    Location* area = ref.Get();
    if (!area) continue;
    // The closed state is read only once the saves count as loaded.
    area->LoadSaves();
    if (area->IsSavesLoaded() && !area->IsClosed()) area->OpenLocation(true);
  }
}

}  // namespace park
