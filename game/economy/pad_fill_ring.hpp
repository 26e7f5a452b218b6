#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/scene/component.hpp"

namespace engine {
class Material;
class SceneObject;
}  // namespace engine

namespace park {

// A ring of segments around a purchase pad that lights up, clockwise from the front, as money
// goes into the current purchase; the rest of the ring shows as a dark track, and an empty ring
// does not show. The pad sets the share it has been paid; the segments are
// made the first time any of them shows (shown frames only), so a pad nobody pays and a
// headless run never build them.
class PadFillRing : public engine::Component {
  JP_COMPONENT(PadFillRing)
 public:
  std::int32_t segments = 24;
  // Metres from the pad's middle to the ring's middle, and across the ring.
  float radius = 0.9f;
  float width = 0.12f;
  // Above the pad's top.
  float height = 0.06f;
  engine::Color color{0.45f, 1.0f, 0.55f, 1};
  // The segments still to fill, so the ring reads as a meter on a bright pad.
  engine::Color trackColor{0.10f, 0.16f, 0.10f, 1};

  void Describe(engine::Fields& f) override;

  // `share` (0..1) of the ring lit; a value that is not a number lights none.
  void SetFill(float share);
  // Segments lit now.
  int Lit() const { return lit_; }

 private:
  void Build();
  std::vector<engine::Ref<engine::SceneObject>> parts_;
  std::shared_ptr<engine::Material> litMaterial_, trackMaterial_;
  int lit_ = 0;
};

}  // namespace park
