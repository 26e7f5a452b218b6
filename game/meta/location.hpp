#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/scene/component.hpp"

namespace engine {
class MeshRenderer;
class NavRegion;
class SceneObject;
}  // namespace engine

namespace park {

// A park area, on the station pad whose first purchase opens it. Closed, a cover hides it, its
// meshes wear their closed look and its walkable regions are shut; opened, the cover goes, the
// meshes take the open materials (roads their own), the regions open, one reserve visitor comes
// in and the area's red-line set shows. Only the open state is stored.
class Location : public engine::Component {
  JP_COMPONENT(Location)
 public:
  static constexpr const char* kOpenKeyPrefix = "LocationOpen";
  static constexpr const char* kRoadName = "road";
  // The reserve of inactive visitors at the head of the visitor pool.
  static constexpr int kReserveVisitors = 5;

  std::vector<engine::Ref<engine::MeshRenderer>> _renders;
  engine::Ref<engine::SceneObject> _closedPlane;
  std::int32_t ID = 0;
  bool _isSavesLoaded = false;
  bool _isClosed = true;
  // The walkable regions that stay shut while the area is closed.
  std::vector<engine::Ref<engine::NavRegion>> _navRegions;

  void Describe(engine::Fields& f) override;
  // Warns when the park has no LocationManager: the area could never open.
  void OnStart() override;

  // Opens the area; `Start` is true when a saved area reopens at game start, false when it is
  // bought during play (then a reserve visitor comes in and the quest of opened areas advances).
  void OpenLocation(bool Start);
  // Reads the stored open state.
  void LoadSaves();
  bool IsClosed() const { return _isClosed; }
  bool IsSavesLoaded() const { return _isSavesLoaded; }

  // "LocationOpen" + ID.
  std::string OpenKey() const;
  // Whether a renderer on an object of this name takes the road material: the name up to its
  // first "_" is "road".
  static bool IsRoad(const std::string& objectName);

 private:
  void ApplyOpenMaterials();
  void SendReserveVisitor();
  void AdvanceAreaQuest();
};

}  // namespace park
