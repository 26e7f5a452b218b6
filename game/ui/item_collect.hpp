#pragma once
#include <memory>

#include "engine/core/math.hpp"
#include "engine/scene/component.hpp"

namespace engine {
class Image;
class Sprite;
}  // namespace engine

namespace park {

class Collector;

// One icon of a Collector's flock: after a short random wait it flies straight to its target and
// reports its arrival.
class ItemCollect : public engine::Component {
  JP_COMPONENT(ItemCollect)
 public:
  static constexpr float kMaxStartDelay = 0.5f;
  static constexpr float kArrivalDistance = 0.1f;

  engine::Ref<engine::Image> image;
  engine::Ref<Collector> collector;
  std::shared_ptr<engine::Sprite> icon;
  engine::Vec3 target{0, 0, 0};

  void Describe(engine::Fields& f) override;

  void Initialize(Collector* owner, std::shared_ptr<engine::Sprite> picture, const engine::Vec3& to);

 private:
  engine::Routine Fly();
};

}  // namespace park
