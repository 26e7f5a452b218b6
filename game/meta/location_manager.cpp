#include "game/meta/location_manager.hpp"

#include "engine/reflect/registry.hpp"
#include "engine/render/material.hpp"
#include "engine/scene/scene_object.hpp"
#include "game/core/park_links.hpp"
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
  ParkLinks::openLocation = [](engine::SceneObject& pad) {
    if (Location* area = pad.GetComponent<Location>()) area->OpenLocation(false);
  };
}

void LocationManager::OnDestroyed() {
  if (instance.LifeHandle() != LifeHandle()) return;
  instance.Reset();
  ParkLinks::openLocation = nullptr;
}

void LocationManager::OnStart() {
  for (const auto& ref : _locations) {
    Location* area = ref.Get();
    if (!area) continue;
    area->LoadSaves();
    if (area->IsSavesLoaded() && !area->IsClosed()) area->OpenLocation(true);
  }
}

}  // namespace park
