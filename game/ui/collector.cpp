/*
 * Launches icons that fly to a target and tracks them until they land. Both Create overloads go
 * through Spawn, which copies the prefab, records the copy's ItemCollect in itemCollects and
 * starts its flight. The item calls Remove on arrival, which drops the entry, destroys the icon
 * and fires the callbacks. The list is shared by overlapping Create calls, so OnComplete waits
 * until the icons of both have landed.
 */
#include "game/ui/collector.hpp"

#include <algorithm>

#include "engine/app/app.hpp"
#include "engine/core/log.hpp"
#include "engine/core/random.hpp"
#include "engine/reflect/registry.hpp"
#include "engine/render/sprite.hpp"
#include "engine/scene/scene.hpp"
#include "game/core/constants.hpp"
#include "game/ui/item_collect.hpp"

namespace park {

JP_REGISTER_COMPONENT(Collector);

Collector* Collector::Instance() {
  if (!instance && engine::App::HasCurrent()) instance = engine::App::Current().scene().FindObjectOfType<Collector>();
  return instance.Get();
}

void Collector::Describe(engine::Fields& f) {
  f("CountMax", CountMax);
  f("moveSpeed", moveSpeed);
  f("iconDefault", iconDefault);
  f("itemCollectPrefab", itemCollectPrefab);
  f("itemCollects", itemCollects);
}

void Collector::OnDestroyed() {
  // Only the cached collector clears the cache; destroying another one leaves it in place.
  if (instance.LifeHandle() == LifeHandle()) instance.Reset();
}

ItemCollect* Collector::Spawn(const engine::Vec3& at, const engine::Vec3& target,
                              const std::shared_ptr<engine::Sprite>& icon) {
  engine::SceneObject* prefab = itemCollectPrefab.Get();
  engine::Scene* s = scene();
  if (!prefab || !s) {
    engine::Log::Warning("[Collector] " + sceneObject()->Path() + " has no icon template");
    return nullptr;
  }
  engine::SceneObject* copy = s->Instantiate(*prefab, at, engine::QuatIdentity(), transform());
  copy->transform().SetPosition(at);
  copy->SetActive(true);
  ItemCollect* item = copy->GetComponent<ItemCollect>();
  if (!item) {
    engine::Log::Error("[Collector] The icon template " + prefab->name + " has no ItemCollect");
    // Nothing tracks the copy yet, so it is destroyed here rather than left in the scene.
    s->Destroy(copy);
    return nullptr;
  }
  itemCollects.emplace_back(item);
  item->Initialize(this, icon, target);
  return item;
}

void Collector::Create(const engine::Vec3& target, std::shared_ptr<engine::Sprite> icon, int count) {
  // A count of 80 with CountMax 50 launches 50 icons. The inner max keeps the upper bound from
  // falling below zero, where std::clamp is undefined.
  const int n = std::clamp(count, 0, std::max(0, static_cast<int>(CountMax)));
  for (int i = 0; i < n; ++i) {
    const engine::Vec3 lo = Constants::BottomLeft();
    const engine::Vec3 hi = Constants::UpRight();
    const engine::Vec3 at(engine::Random::Range(lo.x, hi.x), engine::Random::Range(lo.y, hi.y), 0);
    if (!Spawn(at, target, icon)) return;
  }
}

void Collector::Create(const engine::Vec3& start, const engine::Vec3& target, std::shared_ptr<engine::Sprite> icon) {
  Spawn(start, target, icon);
}

void Collector::Remove(ItemCollect* itemCollect) {
  if (!itemCollect) return;
  // An item that is not in the list is ignored, so reporting one arrival twice fires no extra
  // callbacks.
  auto it = std::find_if(itemCollects.begin(), itemCollects.end(),
                         [itemCollect](const engine::Ref<ItemCollect>& r) { return r.Raw() == itemCollect; });
  if (it == itemCollects.end()) return;
  itemCollects.erase(it);
  if (engine::Scene* s = scene()) s->Destroy(itemCollect->sceneObject());
  if (OnStep) OnStep();
  // Tested after OnStep: if that callback launches more icons, the list is not empty and
  // completion waits for them.
  if (itemCollects.empty() && OnComplete) OnComplete();
}

}  // namespace park
