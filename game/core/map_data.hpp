#pragma once
#include "engine/core/object.hpp"
#include "engine/reflect/asset.hpp"
#include "engine/scene/scene_object.hpp"

namespace park {

// A park map's model. Kept for content that names it; the game reads none of it.
class MapData : public engine::Asset {
  JP_ASSET(MapData)
 public:
  engine::Ref<engine::SceneObject> model;

  void Describe(engine::Fields& f) override { f("model", model); }
};

}  // namespace park
