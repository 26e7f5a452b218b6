#pragma once
#include "engine/scene/component.hpp"

namespace park {

// The burst around a station that was just bought or upgraded: every child (a spark) flies out
// from the station's middle along its own direction, rises and shrinks away within `time`.
class UpgradeBurst : public engine::Component {
  JP_COMPONENT(UpgradeBurst)
 public:
  // How far from the middle the sparks end up, horizontally.
  float radius = 2.5f;
  // How much higher they end than they start.
  float rise = 1.2f;
  // Seconds of the flight.
  float time = 0.8f;

  void Describe(engine::Fields& f) override;
  void OnStart() override;
};

}  // namespace park
