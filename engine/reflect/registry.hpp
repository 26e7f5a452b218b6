#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace engine {

class Component;
class Asset;

// Component and asset types by name, for content loading. Types register from a static
// initialiser in their .cpp (JP_REGISTER_COMPONENT / JP_REGISTER_ASSET).
class TypeRegistry {
 public:
  using ComponentFactory = std::function<std::unique_ptr<Component>()>;
  using AssetFactory = std::function<std::shared_ptr<Asset>()>;

  template <class T>
  static bool RegisterComponent(int executionOrder = 0) {
    RegisterComponentFactory(T::StaticTypeName, [] { return std::make_unique<T>(); }, executionOrder);
    return true;
  }
  template <class T>
  static bool RegisterAsset() {
    RegisterAssetFactory(T::StaticTypeName, [] { return std::make_shared<T>(); });
    return true;
  }

  static void RegisterComponentFactory(const std::string& name, ComponentFactory f, int executionOrder);
  static void RegisterAssetFactory(const std::string& name, AssetFactory f);
  static std::unique_ptr<Component> CreateComponent(const std::string& name);
  static std::shared_ptr<Asset> CreateAsset(const std::string& name);
  static bool HasComponent(const std::string& name);
  static bool HasAsset(const std::string& name);

  // Execution order per type: lower runs first within a callback phase. Content may override.
  static int ExecutionOrder(const std::string& name);
  static void SetExecutionOrder(const std::string& name, int order);
};

}  // namespace engine

#define JP_CAT_INNER(a, b) a##b
#define JP_CAT(a, b) JP_CAT_INNER(a, b)
#define JP_REGISTER_COMPONENT(T, ...) \
  static const bool JP_CAT(jp_registered_, __COUNTER__) = ::engine::TypeRegistry::RegisterComponent<T>(__VA_ARGS__)
#define JP_REGISTER_ASSET(T) \
  static const bool JP_CAT(jp_registered_asset_, __COUNTER__) = ::engine::TypeRegistry::RegisterAsset<T>()
