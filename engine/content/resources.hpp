#pragma once
#include <functional>
#include <memory>
#include <string>

#include "engine/reflect/asset.hpp"

namespace engine {

class SceneObject;
class Scene;

// Assets and templates by path under the content folder. A missing or bad path gives null
// (with the reason in `error`); callers log it.
class Resources {
 public:
  static void SetContentDir(const std::string& dir);
  static const std::string& ContentDir();
  // Path of a content file: absolute paths stay, others are under the content folder.
  static std::string Resolve(const std::string& path);

  template <class T>
  static std::shared_ptr<T> Load(const std::string& path, std::string* error = nullptr) {
    return std::dynamic_pointer_cast<T>(LoadAsset(path, error));
  }
  static std::shared_ptr<Asset> LoadAsset(const std::string& path, std::string* error = nullptr);
  // Assets that are not JSON (".png", ".wav") come from a loader registered for their extension.
  using ExtensionLoader = std::function<std::shared_ptr<Asset>(const std::string& fullPath, std::string& error)>;
  static void RegisterExtensionLoader(const std::string& extension, ExtensionLoader loader);
  // The root of a template tree, kept in the template store (never wakes).
  static SceneObject* LoadTemplate(const std::string& path, std::string* error = nullptr);
  static Scene& TemplateStore();
  static void ClearCache();
};

}  // namespace engine
