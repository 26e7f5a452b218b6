#pragma once
#include "engine/core/object.hpp"
#include "engine/reflect/asset.hpp"
#include "engine/scene/scene_object.hpp"
#include "game/core/slot_data.hpp"

namespace park {

// What a station kind needs beyond its record: the body its pad creates, and (in the factory and
// machine resources) a table of levels, index = station level.
class SlotResource : public engine::Asset {
 public:
  SlotData::Type type = SlotData::Type::ChipFactory;
  engine::Ref<engine::SceneObject> prefab;  // template of the station body

  // In content the station kind is "slotType": an asset file's "type" names its class.
  void Describe(engine::Fields& f) override {
    f("slotType", type);
    f("prefab", prefab);
  }
  // Entries in the level table.
  virtual int LevelCount() const = 0;
};

}  // namespace park
