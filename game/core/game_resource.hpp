#pragma once
#include <memory>
#include <vector>

#include "engine/core/object.hpp"
#include "engine/reflect/asset.hpp"
#include "engine/scene/scene_object.hpp"
#include "game/core/bot_resource.hpp"
#include "game/core/character_data.hpp"
#include "game/core/game_data.hpp"
#include "game/core/held_catalogue.hpp"
#include "game/core/slot_resource.hpp"

namespace engine {
class ParticleEffect;
}

namespace park {

// The resource catalogue: templates and tables that code needs and designers author, and the
// default game record a first start stores. Read-only once loaded.
class GameResource : public engine::Asset {
  JP_ASSET(GameResource)
 public:
  static constexpr const char* kPath = "GameResource.json";

  // Loaded from kPath on first use and held while the resource cache keeps it (so each app
  // loads its own); null (logged) when it cannot be loaded.
  static std::shared_ptr<GameResource> Instance();
  // Holds `catalogue` instead (tools and tests that build one in code); null drops the held one.
  static void SetInstance(std::shared_ptr<GameResource> catalogue);

  engine::Ref<engine::SceneObject> upgradeEffect;   // shown where a station is bought or upgraded
  engine::Ref<engine::SceneObject> textEffect;      // floating text
  std::shared_ptr<engine::ParticleEffect> moneyEffect;  // sparkles where money is collected
  std::shared_ptr<engine::ParticleEffect> hireEffect;   // a puff where an employee is hired
  engine::Ref<engine::SceneObject> customerPrefab;  // a visitor
  GameData gameDataBase;                            // copied into the store on first start
  std::vector<park::CharacterData> characterDatas;
  std::vector<park::BotResource> botDatas;
  std::vector<std::shared_ptr<SlotResource>> slotResources;

  // The first entry of the kind, or null.
  const park::CharacterData* CharacterData(park::CharacterData::Type type) const;
  const park::BotResource* BotResource(BotType type) const;
  std::shared_ptr<SlotResource> SlotResourceWithType(SlotData::Type type) const;
  // Any entry, uniformly; null when there is none.
  const park::CharacterData* RandomCharacter() const;

  void Describe(engine::Fields& f) override;

 private:
  inline static HeldCatalogue<GameResource> instance;
};

}  // namespace park
