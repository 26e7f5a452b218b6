/*
 * Turns a JSON scene description into objects in a scene, all or nothing. The file entry point
 * resolves and parses the path, then hands the value to the JSON entry point, which checks the
 * top-level members, applies execution orders, builds the roots through one Builder and runs the
 * deferred reference fixups. Checks made before BeginBuild can simply return; after it, each way
 * out goes through EndBuild, and a failure first undoes the objects and the registry's orders.
 */
#include "engine/content/loader.hpp"

#include "engine/content/content_builder.hpp"
#include "engine/content/resources.hpp"
#include "engine/reflect/json.hpp"
#include "engine/reflect/registry.hpp"
#include "engine/scene/scene.hpp"

namespace engine {

bool LoadSceneFile(Scene& scene, const std::string& path, std::string& error) {
  std::string full;
  if (!Resources::ResolveChecked(path, true, full, error)) return false;
  Json json;
  if (!content::ReadJsonFile(path, full, json, error)) return false;
  return LoadSceneJson(scene, json, path, error);
}

bool LoadSceneJson(Scene& scene, const Json& json, const std::string& fileName, std::string& error) {
  if (!json.is_object()) {
    error = fileName + ": expected an object with \"objects\", got " + json.type_name();
    return false;
  }
  for (auto& [key, value] : json.items())
    if (key != "executionOrder" && key != "objects") {
      error = fileName + ": unknown member '" + key + "' (a scene has \"executionOrder\" and \"objects\")";
      return false;
    }
  // Created this early because reading the order numbers already needs a load context.
  content::Builder builder(content::Builder::Kind::Scene, fileName, &scene);

  std::vector<std::pair<std::string, int>> orders;
  if (auto it = json.find("executionOrder"); it != json.end()) {
    if (!it->is_object()) {
      error = fileName + ": executionOrder: expected an object of component types and numbers, got " + it->type_name();
      return false;
    }
    for (auto& [type, value] : it->items()) {
      if (!TypeRegistry::HasComponent(type)) {
        error = fileName + ": executionOrder: unknown component type '" + type + "'";
        return false;
      }
      int order = 0;
      std::string err;
      if (!FieldTraits<int>::Load(order, value, builder, err)) {
        error = fileName + ": executionOrder: '" + type + "': " + err;
        return false;
      }
      // Only collected here, so a bad entry further on can still return with the registry
      // untouched.
      orders.push_back({type, order});
    }
  }
  const Json* objects = nullptr;
  if (auto it = json.find("objects"); it != json.end()) {
    if (!it->is_array()) {
      error = fileName + ": 'objects': expected an array of objects, got " + it->type_name();
      return false;
    }
    objects = &*it;
  }

  // Orders apply before anything is built: components read theirs when they join the scene.
  std::vector<std::pair<std::string, int>> previous;
  for (auto& [type, order] : orders) {
    previous.push_back({type, TypeRegistry::ExecutionOrder(type)});
    TypeRegistry::SetExecutionOrder(type, order);
  }
  scene.BeginBuild();
  try {
    if (objects)
      for (std::size_t i = 0; i < objects->size(); ++i)
        if (!builder.BuildObject((*objects)[i], nullptr, "", 0, static_cast<int>(i))) break;
    // Fixups wait until every root exists, so a reference in the first object can name the last
    // one.
    if (!builder.failed()) builder.RunFixups();
  } catch (const std::exception& ex) {
    builder.Fail(std::string("unexpected error: ") + ex.what());
  }
  if (builder.failed()) {
    // Rollback comes before EndBuild, so the half-built objects are gone before anything could
    // wake.
    builder.Rollback();
    for (auto it = previous.rbegin(); it != previous.rend(); ++it) TypeRegistry::SetExecutionOrder(it->first, it->second);
    scene.EndBuild();
    error = builder.error();
    return false;
  }
  scene.EndBuild();
  return true;
}

}  // namespace engine
