#pragma once
#include <memory>
#include <vector>

#include "engine/core/signal.hpp"
#include "engine/scene/component.hpp"

namespace engine {
class Material;
}

namespace park {

class Location;

// The park's areas: reopens the saved ones when the game starts, before the player's position is
// restored into them and before the red lines restore their stored set (execution order
// kExecutionOrder), and holds the materials of opened areas.
class LocationManager : public engine::Component {
  JP_COMPONENT(LocationManager)
 public:
  static constexpr int kExecutionOrder = -70;

  static LocationManager* Instance() { return instance.Get(); }

  std::vector<engine::Ref<Location>> _locations;
  std::shared_ptr<engine::Material> OpenLocationMaterial;
  std::shared_ptr<engine::Material> RoadOpenLocationMaterial;

  void Describe(engine::Fields& f) override;
  void OnWake() override;
  void OnStart() override;
  void OnDestroyed() override;

 private:
  engine::Connection openLocation_;
  inline static engine::Ref<LocationManager> instance;
};

}  // namespace park
