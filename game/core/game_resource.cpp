/*
 * Loads the resource catalogue on demand and finds entries in it by type. Callers get the
 * catalogue through Instance and then query it; the lookups are linear and return the first match,
 * so the order of the authored lists decides between duplicates.
 */
#include "game/core/game_resource.hpp"

#include "engine/content/resources.hpp"
#include "engine/core/log.hpp"
#include "engine/core/random.hpp"
#include "engine/reflect/registry.hpp"
#include "engine/render/particles.hpp"
#include "game/core/factory_resource.hpp"
#include "game/core/machine_resource.hpp"
#include "game/core/map_data.hpp"

namespace park {

JP_REGISTER_ASSET(GameResource);
JP_REGISTER_ASSET(FactoryResource);
JP_REGISTER_ASSET(MachineResource);
JP_REGISTER_ASSET(MapData);

// A failed load leaves nothing held, so the next call tries again and logs again.
std::shared_ptr<GameResource> GameResource::Instance() {
  if (!instance.Get()) {
    std::string error;
    instance.HoldLoaded(engine::Resources::Load<GameResource>(kPath, &error));
    if (!instance.Get())
      engine::Log::Error(std::string("[GameResource] Wrong resources path: ") + kPath + "!" +
                         (error.empty() ? "" : " (" + error + ")"));
  }
  return instance.Get();
}

// After null is set, the next Instance call loads from kPath again.
void GameResource::SetInstance(std::shared_ptr<GameResource> catalogue) { instance.HoldSet(std::move(catalogue)); }

// The result points into the catalogue's own vector, so keep the catalogue alive while using it.
// BotResource and RandomCharacter work the same way.
const park::CharacterData* GameResource::CharacterData(park::CharacterData::Type type) const {
  for (const auto& c : characterDatas)
    if (c.type == type) return &c;
  return nullptr;
}

const park::BotResource* GameResource::BotResource(BotType type) const {
  for (const auto& b : botDatas)
    if (b.type == type) return &b;
  return nullptr;
}

// Empty entries in the list are skipped. The result shares ownership, so it stays valid even if
// the catalogue is dropped.
std::shared_ptr<SlotResource> GameResource::SlotResourceWithType(SlotData::Type type) const {
  for (const auto& s : slotResources)
    if (s && s->type == type) return s;
  return nullptr;
}

const park::CharacterData* GameResource::RandomCharacter() const {
  if (characterDatas.empty()) return nullptr;
  // The upper bound has to be exclusive for the index to fit: with 3 entries, Range(0, 3) must
  // give 0, 1 or 2. The empty list has already returned above.
  const int i = engine::Random::Range(0, static_cast<int>(characterDatas.size()));
  return &characterDatas[static_cast<std::size_t>(i)];
}

// The quoted names tie the members to the authored data, so renaming one here means renaming it
// there too.
void GameResource::Describe(engine::Fields& f) {
  f("upgradeEffect", upgradeEffect);
  f("textEffect", textEffect);
  f("moneyEffect", moneyEffect);
  f("hireEffect", hireEffect);
  f("customerPrefab", customerPrefab);
  f("gameDataBase", gameDataBase);
  f("characterDatas", characterDatas);
  f("botDatas", botDatas);
  f("slotResources", slotResources);
}

}  // namespace park
