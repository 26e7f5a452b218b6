#include "engine/content/loader.hpp"

#include "engine/content/resources.hpp"
#include "engine/scene/scene.hpp"

namespace engine {

bool LoadSceneFile(Scene&, const std::string& path, std::string& error) {
  error = path + ": scene loading is not available yet";
  return false;
}

bool LoadSceneJson(Scene&, const Json&, const std::string& fileName, std::string& error) {
  error = fileName + ": scene loading is not available yet";
  return false;
}

namespace {
std::string& ContentDirSlot() {
  static std::string dir = JP_CONTENT_DIR;
  return dir;
}
}  // namespace

void Resources::SetContentDir(const std::string& dir) { ContentDirSlot() = dir; }
const std::string& Resources::ContentDir() { return ContentDirSlot(); }
std::string Resources::Resolve(const std::string& path) {
  if (!path.empty() && path[0] == '/') return path;
  return ContentDir() + "/" + path;
}
std::shared_ptr<Asset> Resources::LoadAsset(const std::string& path, std::string* error) {
  if (error) *error = path + ": asset loading is not available yet";
  return nullptr;
}
SceneObject* Resources::LoadTemplate(const std::string& path, std::string* error) {
  if (error) *error = path + ": template loading is not available yet";
  return nullptr;
}
Scene& Resources::TemplateStore() {
  static Scene store(false);
  return store;
}
void Resources::ClearCache() {}
void Resources::RegisterExtensionLoader(const std::string&, ExtensionLoader) {}

}  // namespace engine
