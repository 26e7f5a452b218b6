#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/reflect/asset.hpp"

namespace engine {

class SceneObject;
class Scene;

// Assets and templates by path under the content folder. A missing or bad path gives null
// (with the reason in `error`); callers log it.
//
// Paths are relative to the content folder. The program may also pass absolute paths; paths
// written inside content files may not, and no path may climb out of the content folder with
// "..": content can never make the game read files elsewhere.
class Resources {
 public:
  static void SetContentDir(const std::string& dir);
  static const std::string& ContentDir();
  // Path of a content file: absolute paths stay, others are under the content folder.
  static std::string Resolve(const std::string& path);
  // Checks and resolves a path. `allowAbsolute` is for paths the program itself gives.
  // `fullPath` is the file to open; `contentPath` (optional) the normalised path that names it
  // in caches, dumps and Asset::path ("sprites/chip.png", or the absolute path).
  static bool ResolveChecked(const std::string& path, bool allowAbsolute, std::string& fullPath, std::string& error,
                             std::string* contentPath = nullptr);

  template <class T>
  static std::shared_ptr<T> Load(const std::string& path, std::string* error = nullptr) {
    std::shared_ptr<Asset> a = LoadAsset(path, error);
    std::shared_ptr<T> t = std::dynamic_pointer_cast<T>(a);
    if (a && !t && error) *error = path + ": the asset is a " + a->TypeName() + ", not of the requested type";
    return t;
  }
  // JSON assets ({"type": "AssetTypeName", ...fields}) are created through the type registry,
  // get their fields, `path` and `name` (the file stem), then OnLoaded. Cached by path.
  static std::shared_ptr<Asset> LoadAsset(const std::string& path, std::string* error = nullptr);
  // Assets that are not JSON (".png", ".wav") come from a loader registered for their extension
  // (with or without the dot; case does not matter). Resources then sets `path` and `name` and
  // calls OnLoaded, as for JSON assets.
  using ExtensionLoader = std::function<std::shared_ptr<Asset>(const std::string& fullPath, std::string& error)>;
  static void RegisterExtensionLoader(const std::string& extension, ExtensionLoader loader);
  // The root of a template tree, kept in the template store (never wakes). Cached by path.
  static SceneObject* LoadTemplate(const std::string& path, std::string* error = nullptr);
  static Scene& TemplateStore();
  // The content path a cached template root was loaded from, or "" for any other object.
  static std::string TemplatePathOf(const SceneObject* obj);
  // Forgets every cached asset and destroys every cached template (refs to them read null).
  // Registered extension loaders stay.
  static void ClearCache();
  // How many times the cache was cleared: a holder of a loaded asset compares it with the count
  // at its load to learn that the cache forgot the asset (and destroyed the templates it names).
  static std::uint64_t CacheGeneration();
};

}  // namespace engine
