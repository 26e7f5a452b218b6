#include "game/characters/game_loader.hpp"

#include <algorithm>
#include <string>

#include "engine/core/log.hpp"
#include "engine/reflect/registry.hpp"
#include "engine/scene/scene.hpp"
#include "engine/scene/scene_object.hpp"
#include "game/core/game.hpp"
#include "game/core/game_resource.hpp"
#include "game/core/park_context.hpp"
#include "game/economy/slot_machine_view.hpp"

namespace park {

// The pool counts the machines the pads have built, so it must start after Game, whose start
// hands every pad its record.
JP_REGISTER_COMPONENT(GameLoader, GameLoader::kExecutionOrder);

engine::Ref<GameLoader> GameLoader::Instance;

void GameLoader::Describe(engine::Fields& f) {
  f("customerStart", customerStart);
  f("customers", customers);
}

void GameLoader::OnWake() { Instance = this; }

void GameLoader::OnDestroyed() {
  if (Instance == this) Instance.Reset();
}

void GameLoader::OnStart() { FillPool(); }

std::vector<SlotMachineView*> GameLoader::ActiveSlots() const {
  std::vector<SlotMachineView*> out;
  for (SlotMachineView* pad : SlotMachineViews())
    if (pad->SlotBaseOf()) out.push_back(pad);
  return out;
}

void GameLoader::RemoveCustomer(engine::SceneObject* g) {
  auto it = std::find_if(customers.begin(), customers.end(), [g](const auto& c) { return c.Raw() == g; });
  if (it != customers.end()) customers.erase(it);
}

void GameLoader::FillPool() {
  engine::Scene* world = scene();
  if (!world) return;
  std::shared_ptr<GameResource> catalogue = GameResource::Instance();
  engine::SceneObject* templ = catalogue ? catalogue->customerPrefab.Get() : nullptr;
  const engine::Vec3 start = customerStart ? customerStart->position() : transform()->position();
  if (!customerStart) engine::Log::Warning("[GameLoader] No customer start point: visitors appear at the loader");

  int made = 0;
  // Every pass adds a visitor or leaves the loop, so the pool's target (which a new visitor cannot
  // raise) is reached.
  for (int i = 0; customers.size() < ActiveSlots().size() + kReserveCount; ++i) {
    if (!templ) {
      engine::Log::Error("[GameLoader] The resource catalogue has no visitor template (customerPrefab): the "
                         "visitor pool stops at " + std::to_string(customers.size()) + " visitors");
      break;
    }
    engine::SceneObject* visitor = world->Instantiate(*templ, start, engine::Quat(1, 0, 0, 0));
    if (!visitor) {
      engine::Log::Error("[GameLoader] The visitor template could not be copied: the visitor pool stops at " +
                         std::to_string(customers.size()) + " visitors");
      break;
    }
    customers.emplace_back(visitor);
    if (i < kReserveCount) visitor->SetActive(false);
    else made++;
  }
  // The visitors made active count as served (the pool's size minus the reserve); the reserve
  // comes in through the park areas.
  if (ParkContext* park = ParkContext::Of(*this)) park->Served(made);
}

}  // namespace park
