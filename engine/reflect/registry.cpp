/*
 * Keeps name-keyed maps of factories and execution orders that content loading uses to build
 * components and assets. Registration fills the maps during static initialisation, and the create
 * calls later look up a name and run its factory. An order lives apart from its factory, so either
 * can be set first.
 */
#include "engine/reflect/registry.hpp"

#include "engine/reflect/asset.hpp"
#include "engine/scene/component.hpp"

namespace engine {
namespace {
struct RegistryState {
  std::map<std::string, TypeRegistry::ComponentFactory> components;
  std::map<std::string, TypeRegistry::AssetFactory> assets;
  std::map<std::string, int> orders;
};
// Built on first use, because registrations run from static initialisers in other .cpp files,
// whose order the language does not fix.
RegistryState& RegistryStateOf() {
  static RegistryState s;
  return s;
}
}  // namespace

void TypeRegistry::RegisterComponentFactory(const std::string& name, ComponentFactory f, int executionOrder) {
  RegistryStateOf().components[name] = std::move(f);
  // emplace keeps an order already stored for the name, whereas the factory above is replaced by
  // the latest registration.
  RegistryStateOf().orders.emplace(name, executionOrder);
}
void TypeRegistry::RegisterAssetFactory(const std::string& name, AssetFactory f) { RegistryStateOf().assets[name] = std::move(f); }

std::unique_ptr<Component> TypeRegistry::CreateComponent(const std::string& name) {
  auto it = RegistryStateOf().components.find(name);
  // find leaves the map unchanged, where operator[] would insert an empty factory for an unknown
  // name.
  if (it == RegistryStateOf().components.end()) return nullptr;
  return it->second();
}
std::shared_ptr<Asset> TypeRegistry::CreateAsset(const std::string& name) {
  auto it = RegistryStateOf().assets.find(name);
  if (it == RegistryStateOf().assets.end()) return nullptr;
  return it->second();
}
bool TypeRegistry::HasComponent(const std::string& name) { return RegistryStateOf().components.count(name) > 0; }
bool TypeRegistry::HasAsset(const std::string& name) { return RegistryStateOf().assets.count(name) > 0; }

int TypeRegistry::ExecutionOrder(const std::string& name) {
  auto it = RegistryStateOf().orders.find(name);
  return it == RegistryStateOf().orders.end() ? 0 : it->second;
}
void TypeRegistry::SetExecutionOrder(const std::string& name, int order) { RegistryStateOf().orders[name] = order; }

}  // namespace engine
