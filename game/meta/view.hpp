#pragma once
#include <any>
#include <vector>

#include "engine/scene/component.hpp"

namespace engine {
class SceneObject;
class Transform;
}  // namespace engine

namespace park {

class Item;

// A list on screen generated from data: one copy of `itemPrefab` per entry, under `parent`,
// rebuilt each time the view is enabled.
class View : public engine::Component {
 public:
  engine::Ref<engine::SceneObject> itemPrefab;  // carries an Item
  engine::Ref<engine::Transform> parent;
  std::vector<engine::Ref<Item>> items;

  void OnEnabled() override { Generate(); }

  // The entries to show; asked again for each entry, so it must give the same entries each time.
  virtual std::vector<std::any> GetData() = 0;
  // Removes the old items and makes one per entry.
  virtual void Generate();
  // Destroys every item.
  virtual void Reset();

 protected:
  void DescribeView(engine::Fields& f);
};

}  // namespace park
