#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/scene/component.hpp"

namespace engine {
class SceneObject;
class Sprite;
}  // namespace engine

namespace park {

class ItemCollect;

// A flock of icons that fly to a target: each arrival calls OnStep, the last one OnComplete.
class Collector : public engine::Component {
  JP_COMPONENT(Collector)
 public:
  // Most icons per Create.
  std::int32_t CountMax = 50;
  // Icon speed, world units per second.
  float moveSpeed = 10;
  // The icon used when none is given.
  std::shared_ptr<engine::Sprite> iconDefault;
  // One flying icon, with an ItemCollect.
  engine::Ref<engine::SceneObject> itemCollectPrefab;
  // Icons still flying.
  std::vector<engine::Ref<ItemCollect>> itemCollects;
  // May be empty.
  std::function<void()> OnStep;
  std::function<void()> OnComplete;

  // The scene's collector: the cached one, else the first found (null when there is none).
  static Collector* Instance();

  void Describe(engine::Fields& f) override;
  void OnDestroyed() override;

  // `count` icons (at most CountMax) from random points of the camera view.
  void Create(const engine::Vec3& target, std::shared_ptr<engine::Sprite> icon, int count);
  // One icon from `start`.
  void Create(const engine::Vec3& start, const engine::Vec3& target, std::shared_ptr<engine::Sprite> icon);
  // An icon arrived.
  void Remove(ItemCollect* itemCollect);

 private:
  ItemCollect* Spawn(const engine::Vec3& at, const engine::Vec3& target, const std::shared_ptr<engine::Sprite>& icon);
  inline static engine::Ref<Collector> instance;
};

}  // namespace park
