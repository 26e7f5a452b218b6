#pragma once
#include <string>

#include "engine/reflect/fields.hpp"

namespace engine {

class Scene;
class SceneObject;

// Builds a scene from a JSON scene file. On any error nothing is added to the scene and
// `error` names the file, object, component, field and reason.
bool LoadSceneFile(Scene& scene, const std::string& path, std::string& error);
bool LoadSceneJson(Scene& scene, const Json& json, const std::string& fileName, std::string& error);

}  // namespace engine
