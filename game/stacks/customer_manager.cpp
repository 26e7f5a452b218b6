/*
 * Publishes the most recently woken instance through a static reference and wraps the template
 * index whenever it is stored.
 */
#include "game/stacks/customer_manager.hpp"

#include "engine/reflect/registry.hpp"
#include "engine/scene/scene_object.hpp"

namespace park {

JP_REGISTER_COMPONENT(CustomerManager);

engine::Ref<CustomerManager> CustomerManager::Instance;

void CustomerManager::Describe(engine::Fields& f) {
  f("_customerPrefabs", _customerPrefabs);
  f("_prefabVariantNumber", _prefabVariantNumber);
}

void CustomerManager::OnWake() { Instance = this; }

void CustomerManager::PrefabVariantNumber(int v) {
  // Signed, so an empty list gives a bound of -1 instead of wrapping around.
  const int count = static_cast<int>(_customerPrefabs.size());
  _prefabVariantNumber = v < count - 1 ? v : 0;
}

}  // namespace park
