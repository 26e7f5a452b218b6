#pragma once
#include <string>

#include "engine/reflect/fields.hpp"

namespace engine {

class Scene;
class SceneObject;

// Builds a scene from a JSON scene file. On any error nothing is added to the scene and
// `error` names the file, object, component, field and reason.
//
//   {"executionOrder": {"TypeName": -100},
//    "objects": [{"name": "Player", "tag": "Player", "layer": 3, "active": true, "keepOnLoad": false,
//                 "position": [x, y, z], "rotation": [ex, ey, ez] or [x, y, z, w], "scale": [x, y, z],
//                 "components": [{"type": "Mover", "enabled": true, ...fields}],
//                 "children": [...]},
//                {"template": "templates/pad.json", "name": "Pad1", ...,
//                 "overrides": {"Child/Path": {"components": [...], "active": false}}}]}
//
// Poses are local to the parent. A template entry copies the template tree (named as the
// template's root unless "name" is given); a component entry whose type is already on the copy's
// root changes only the fields it lists (the n-th entry of a type patches the n-th component of
// that type), others are added; children are appended; "overrides" patches descendants.
// References are paths: from the scene roots in a scene file, from the template root in a
// template ("." is the root), "template:path" for a template's root anywhere, and
// {"path": ..., "component": "Type"} for a named component. Content paths stay inside the
// content folder. A component field named "type" or "enabled" goes into a "fields" block:
// {"type": "Character", "fields": {"type": 1}}.
// The whole tree is built, references resolved, then everything wakes (execution order, then
// file order).
bool LoadSceneFile(Scene& scene, const std::string& path, std::string& error);
bool LoadSceneJson(Scene& scene, const Json& json, const std::string& fileName, std::string& error);

// An object tree in the object-entry format of scene files, for debugging: references are
// paths from the scene roots ("template:..." for template roots), assets their content path
// or written inline.
Json DumpObject(const SceneObject& obj);

}  // namespace engine
