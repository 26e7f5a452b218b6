/*
 * Loads assets and templates by path and caches each under its resolved full path. JSON assets and
 * templates take the same course: check the path, look in the cache, look among the loads in
 * progress, then read, build, run the fixups and cache the result. Loads nest, since one file can
 * ask for others, so the in-progress tables and the insertion counter sit in one shared state,
 * where cycles are noticed and a failed load's dependencies can be dropped. Template objects live
 * in a separate store scene; the cache holds only Refs to them.
 */
#include "engine/content/resources.hpp"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <map>

#include "engine/content/content_builder.hpp"
#include "engine/core/log.hpp"
#include "engine/reflect/json.hpp"
#include "engine/reflect/registry.hpp"
#include "engine/scene/scene.hpp"

namespace engine {
namespace {

// The root can be destroyed behind the cache's back, so check the Ref before use. contentPath is
// kept because the map key is the full path, while dumps need the content one.
struct CachedTemplate {
  std::uint64_t seq;
  std::string contentPath;
  Ref<SceneObject> root;
};

// Shares ownership: dropping the entry leaves the asset alive for whoever still holds it.
struct CachedAsset {
  std::uint64_t seq;
  std::shared_ptr<Asset> asset;
};

// A file whose tree (or fields) is being read is Building: asking for it again is a cycle.
// Once complete it is Fixing (resolving references): two templates, or a catalogue and a
// template, may name each other, so it is handed out already.
enum class Phase { Building, Fixing };

// Templates use root and assets use asset. A template's root stays null until its phase becomes
// Fixing.
struct Loading {
  Phase phase = Phase::Building;
  Ref<SceneObject> root;
  std::shared_ptr<Asset> asset;
};

struct ResourceState {
  std::string contentDir = JP_CONTENT_DIR;
  std::map<std::string, CachedAsset> assets;        // by full path
  std::map<std::string, CachedTemplate> templates;  // by full path
  std::map<std::string, Loading> loadingAssets;
  std::map<std::string, Loading> loadingTemplates;
  std::uint64_t seq = 0;  // cache insertions, for undoing a failed load's dependencies
  std::uint64_t generation = 0;  // ClearCache calls
};

// Never destroyed: an app that outlives static destruction order (the fallback app) still
// clears the cache on its way out.
ResourceState& ResourceStateOf() {
  static ResourceState* s = new ResourceState;
  return *s;
}

// Filled by static initialisers in other files: constructed on first use.
std::map<std::string, Resources::ExtensionLoader>& ExtensionLoaders() {
  static auto* loaders = new std::map<std::string, Resources::ExtensionLoader>;
  return *loaders;
}

// "PNG", ".PNG" and "png" all become ".png", so registration and lookup agree. An empty extension
// stays empty. The unsigned char parameter matters: tolower is undefined for negative char values.
std::string NormalizeExtension(std::string ext) {
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (!ext.empty() && ext[0] != '.') ext.insert(ext.begin(), '.');
  return ext;
}

// Everything cached after `mark` was loaded on behalf of a load that failed; it may hold
// what that load handed out while resolving references, so it goes too.
void EvictSince(std::uint64_t mark) {
  ResourceState& s = ResourceStateOf();
  for (auto it = s.assets.begin(); it != s.assets.end();) {
    if (it->second.seq > mark) it = s.assets.erase(it);
    else ++it;
  }
  for (auto it = s.templates.begin(); it != s.templates.end();) {
    // With mark 7, entries numbered 8 and 9 go, while 7 was cached before the failed load began
    // and stays.
    if (it->second.seq > mark) {
      if (SceneObject* root = it->second.root.Get()) Resources::TemplateStore().Destroy(root);
      it = s.templates.erase(it);
    } else {
      ++it;
    }
  }
}

std::shared_ptr<Asset> LoadAssetImpl(const std::string& path, bool allowAbsolute, std::string& err) {
  std::string full, contentPath;
  if (!Resources::ResolveChecked(path, allowAbsolute, full, err, &contentPath)) return nullptr;
  ResourceState& s = ResourceStateOf();
  if (auto it = s.assets.find(full); it != s.assets.end()) return it->second.asset;
  if (auto it = s.loadingAssets.find(full); it != s.loadingAssets.end()) {
    // The caller gets an asset whose fields are read but whose references may still be unresolved
    // and whose OnLoaded has not run yet.
    if (it->second.phase == Phase::Fixing) return it->second.asset;
    err = path + ": the asset refers back to itself";
    return nullptr;
  }
  std::filesystem::path fsPath(contentPath);
  const std::string ext = NormalizeExtension(fsPath.extension().string());
  const std::string stem = fsPath.stem().string();
  // Taken before any nested load, so whatever those loads cache gets a higher number.
  const std::uint64_t mark = s.seq;
  std::shared_ptr<Asset> asset;

  if (ext != ".json") {
    auto loader = ExtensionLoaders().find(ext);
    if (loader == ExtensionLoaders().end() || !loader->second) {
      err = path + ": no loader for " + (ext.empty() ? std::string("files without an extension") : "'" + ext + "' files");
      return nullptr;
    }
    // Checked before calling the loader so that a missing file or a folder gets a precise reason.
    // The error_code overload reports trouble without throwing.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(full, ec)) {
      err = path + ": " + content::NotAFileReason(full);
      return nullptr;
    }
    std::string e;
    try {
      asset = loader->second(full, e);
    } catch (const std::exception& ex) {
      asset = nullptr;
      e = ex.what();
    }
    if (!asset) {
      err = path + ": " + (e.empty() ? std::string("the file could not be loaded") : e);
      return nullptr;
    }
    // Set before OnLoaded, which may then read them.
    asset->path = contentPath;
    asset->name = stem;
    if (!asset->OnLoaded(e)) {
      err = path + ": " + (e.empty() ? std::string("the asset refused its values") : e);
      return nullptr;
    }
  } else {
    Json json;
    if (!content::ReadJsonFile(path, full, json, err)) return nullptr;
    auto typeIt = json.is_object() ? json.find("type") : json.end();
    if (!json.is_object() || typeIt == json.end() || !typeIt->is_string()) {
      err = path + ": expected an object with a \"type\" member naming the asset type";
      return nullptr;
    }
    const std::string type = typeIt->get<std::string>();
    asset = TypeRegistry::CreateAsset(type);
    if (!asset) {
      err = path + ": unknown asset type '" + type + "'";
      return nullptr;
    }
    asset->path = contentPath;
    asset->name = stem;
    content::Builder builder(content::Builder::Kind::Asset, path, nullptr);
    // Registered before the fields are read, so a request for this same file meanwhile is
    // recognised as a cycle instead of recursing.
    s.loadingAssets[full] = Loading{Phase::Building, {}, asset};
    try {
      if (builder.LoadMembers([&asset](Fields& f) { asset->Describe(f); }, json, {"type"})) {
        s.loadingAssets[full].phase = Phase::Fixing;
        if (builder.RunFixups()) {
          std::string e;
          // Runs last, when the references are resolved. A refusal goes through Fail so that it
          // also evicts what this load brought in.
          if (!asset->OnLoaded(e)) builder.Fail(e.empty() ? std::string("the asset refused its values") : e);
        }
      }
    } catch (const std::exception& ex) {
      builder.Fail(std::string("unexpected error: ") + ex.what());
    }
    // Must happen on failure as well: a leftover entry would answer later requests for this file
    // instead of a new load.
    s.loadingAssets.erase(full);
    if (builder.failed()) {
      EvictSince(mark);
      err = builder.error();
      return nullptr;
    }
  }
  // Numbered after its dependencies: if they took 5 and 6, this gets 7. An enclosing load that
  // fails therefore evicts this asset along with them.
  s.assets[full] = CachedAsset{++s.seq, asset};
  return asset;
}

SceneObject* LoadTemplateImpl(const std::string& path, bool allowAbsolute, std::string& err) {
  std::string full, contentPath;
  if (!Resources::ResolveChecked(path, allowAbsolute, full, err, &contentPath)) return nullptr;
  ResourceState& s = ResourceStateOf();
  if (auto it = s.templates.find(full); it != s.templates.end()) {
    if (SceneObject* root = it->second.root.Get()) return root;
    s.templates.erase(it);  // someone destroyed it in the store: build it again
  }
  if (auto it = s.loadingTemplates.find(full); it != s.loadingTemplates.end()) {
    if (it->second.phase == Phase::Fixing && it->second.root) return it->second.root.Get();
    err = path + ": the template contains itself";
    return nullptr;
  }
  Json json;
  if (!content::ReadJsonFile(path, full, json, err)) return nullptr;

  Scene& store = Resources::TemplateStore();
  content::Builder builder(content::Builder::Kind::Template, path, &store);
  const std::uint64_t mark = s.seq;
  s.loadingTemplates[full] = Loading{};
  SceneObject* root = nullptr;
  store.BeginBuild();
  try {
    root = builder.BuildObject(json, nullptr, "", 0);
    if (root) {
      // Must come before the fixups, since reference paths in a template start from its root.
      builder.SetTemplateRoot(root);
      // From here a template that refers back to this one gets the root instead of the "contains
      // itself" error.
      s.loadingTemplates[full] = Loading{Phase::Fixing, Ref<SceneObject>(root), nullptr};
      builder.RunFixups();
    }
  } catch (const std::exception& ex) {
    builder.Fail(std::string("unexpected error: ") + ex.what());
  }
  // Reached after an exception too, because the catch above ends it; the store's build is closed
  // on both outcomes.
  store.EndBuild();
  s.loadingTemplates.erase(full);
  if (builder.failed() || !root) {
    // Removes this build's own objects; EvictSince then destroys the templates that were loaded on
    // its behalf.
    builder.Rollback();
    EvictSince(mark);
    // Nothing in the store ever runs, so what was destroyed can go at once.
    store.FreeDestroyed();
    err = builder.failed() ? builder.error() : path + ": the template could not be built";
    return nullptr;
  }
  s.templates[full] = CachedTemplate{++s.seq, contentPath, Ref<SceneObject>(root)};
  return root;
}

}  // namespace

namespace content {
SceneObject* TemplateFromContent(const std::string& path, std::string& err) { return LoadTemplateImpl(path, false, err); }
std::shared_ptr<Asset> AssetFromContent(const std::string& path, std::string& err) { return LoadAssetImpl(path, false, err); }
}  // namespace content

void Resources::SetContentDir(const std::string& dir) {
  // "/data//" becomes "/data", so joining with "/" gives no doubled slash. A lone "/" is kept.
  std::string d = dir;
  while (d.size() > 1 && d.back() == '/') d.pop_back();
  ResourceStateOf().contentDir = d;
}

const std::string& Resources::ContentDir() { return ResourceStateOf().contentDir; }

// Plain joining: dots and doubled slashes stay as given, so the result need not equal the cache
// key from ResolveChecked.
std::string Resources::Resolve(const std::string& path) {
  if (!path.empty() && path[0] == '/') return path;
  return ContentDir() + "/" + path;
}

bool Resources::ResolveChecked(const std::string& path, bool allowAbsolute, std::string& fullPath, std::string& error,
                               std::string* contentPath) {
  if (path.empty()) {
    error = "empty path";
    return false;
  }
  if (path[0] == '/') {
    if (!allowAbsolute) {
      error = "absolute path '" + path + "' is not allowed in content";
      return false;
    }
    // Works on the text alone, without following links: "/a/./b/../c.json" becomes "/a/c.json", so
    // both spellings share one cache entry.
    fullPath = std::filesystem::path(path).lexically_normal().string();
    if (contentPath) *contentPath = fullPath;
    return true;
  }
  // Resolved by hand rather than by the file system so that ".." can never climb above the
  // content folder, whatever the folders on the way are.
  std::vector<std::string_view> parts;
  std::string_view rest = path;
  while (!rest.empty()) {
    auto slash = rest.find('/');
    // Without a further slash this takes the whole remainder, and rest becomes empty, which ends
    // the loop.
    std::string_view part = rest.substr(0, slash);
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      // For "a/../../b", the first ".." removes "a" and the second finds nothing left to remove,
      // so the path is refused.
      if (parts.empty()) {
        error = "path '" + path + "' leaves the content folder";
        return false;
      }
      parts.pop_back();
      continue;
    }
    parts.push_back(part);
  }
  // Reached by paths such as "." or "a/..", which cancel out to the content folder itself.
  if (parts.empty()) {
    error = "path '" + path + "' names no file";
    return false;
  }
  // "chips/../ui//pad.json" leaves the parts "ui" and "pad.json", giving "ui/pad.json". Different
  // spellings of one path thus meet in one cache entry.
  std::string rel;
  for (std::string_view p : parts) {
    if (!rel.empty()) rel += '/';
    rel += p;
  }
  fullPath = ContentDir() + "/" + rel;
  if (contentPath) *contentPath = rel;
  return true;
}

std::shared_ptr<Asset> Resources::LoadAsset(const std::string& path, std::string* error) {
  std::string err;
  std::shared_ptr<Asset> asset = LoadAssetImpl(path, true, err);
  // The caller's string is written only on failure; after a success it keeps its old text.
  if (!asset && error) *error = err;
  return asset;
}

void Resources::RegisterExtensionLoader(const std::string& extension, ExtensionLoader loader) {
  const std::string ext = NormalizeExtension(extension);
  if (ext == ".json") {
    Log::Error("Resources: \".json\" files are always read as JSON assets; loader not registered");
    return;
  }
  if (!loader) {
    Log::Warning("Resources: an empty loader for '" + ext + "' was not registered");
    return;
  }
  // A later registration for the same extension replaces the earlier one.
  ExtensionLoaders()[ext] = std::move(loader);
}

// The store owns the returned tree, and ClearCache destroys it, so hold a Ref instead of the raw
// pointer across such calls.
SceneObject* Resources::LoadTemplate(const std::string& path, std::string* error) {
  std::string err;
  SceneObject* root = LoadTemplateImpl(path, true, err);
  if (!root && error) *error = err;
  return root;
}

Scene& Resources::TemplateStore() {
  static Scene* store = new Scene(false);
  return *store;
}

std::string Resources::TemplatePathOf(const SceneObject* obj) {
  // Needed for more than speed: a cached template whose root was destroyed reads null and would
  // match a null obj below.
  if (!obj) return {};
  for (auto& [full, t] : ResourceStateOf().templates)
    if (t.root.Get() == obj) return t.contentPath;
  return {};
}

void Resources::ClearCache() {
  ResourceState& s = ResourceStateOf();
  s.assets.clear();
  // Roots are destroyed while the map still lists them; once it is cleared, nothing here could
  // find them. FreeDestroyed then releases them.
  for (auto& [full, t] : s.templates)
    if (SceneObject* root = t.root.Get()) TemplateStore().Destroy(root);
  s.templates.clear();
  TemplateStore().FreeDestroyed();
  s.generation++;
}

std::uint64_t Resources::CacheGeneration() { return ResourceStateOf().generation; }

}  // namespace engine
