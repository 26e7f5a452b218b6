/*
 * Writes a live object tree as JSON in the object-entry shape of scene files. DumpTree recurses
 * through the transform hierarchy, and each component describes its fields to a FieldsSaver. One
 * PathSaveContext is passed through the whole walk and decides how references and assets are
 * written.
 */
#include "engine/content/loader.hpp"
#include "engine/content/resources.hpp"
#include "engine/reflect/asset.hpp"
#include "engine/reflect/json.hpp"
#include "engine/scene/scene.hpp"

namespace engine {
namespace {

// Names that a component entry keeps for itself; fields called so go into "fields".
bool IsReservedMember(const std::string& name) { return name == "type" || name == "enabled" || name == "fields"; }

// The JSON shape tells the kind of target: a string for an object, a path and component pair for a
// component, and a path or nested object for an asset.
class PathSaveContext : public SaveContext {
 public:
  Json RefToJson(const Object* target) override {
    if (!target) return nullptr;
    if (auto* obj = dynamic_cast<const SceneObject*>(target)) return ObjectText(*obj);
    if (auto* comp = dynamic_cast<const Component*>(target)) {
      if (!comp->sceneObject()) return nullptr;
      Json j = Json::object();
      j["path"] = ObjectText(*comp->sceneObject());
      j["component"] = comp->TypeName();
      return j;
    }
    if (auto* asset = dynamic_cast<const Asset*>(target)) return AssetToJson(asset);
    return nullptr;
  }

  Json AssetToJson(const Asset* asset) override {
    if (!asset) return nullptr;
    if (!asset->path.empty()) return asset->path;
    // Inline assets nest; code can make a loop of them, which a dump must survive.
    if (depth_ >= 16) return "...";
    // Counts current nesting only, so sibling assets do not add up: sixteen levels are written in
    // full and the next one inside becomes "...".
    depth_++;
    Json j = Json::object();
    j["type"] = asset->TypeName();
    Json fields = Json::object();
    FieldsSaver saver(fields, *this);
    // Describe is not const because the same function also fills the fields on load.
    const_cast<Asset*>(asset)->Describe(saver);
    depth_--;
    Json block = Json::object();
    for (auto& [k, v] : fields.items()) {
      // "enabled" stays beside the other fields here: only component entries keep that name for
      // themselves.
      if (k == "type" || k == "fields") block[k] = v;
      else j[k] = v;
    }
    if (!block.empty()) j["fields"] = std::move(block);
    return j;
  }

 private:
  static Json ObjectText(const SceneObject& obj) {
    // Asked first, because a template root's own path would only mean something inside the
    // template store.
    std::string templ = Resources::TemplatePathOf(&obj);
    if (!templ.empty()) return "template:" + templ;
    return obj.Path();
  }
  int depth_ = 0;
};

Json DumpTree(const SceneObject& obj, PathSaveContext& ctx) {
  Json j = Json::object();
  j["name"] = obj.name;
  j["tag"] = obj.tag;
  j["layer"] = obj.layer;
  j["active"] = obj.activeSelf();
  j["keepOnLoad"] = obj.keepOnLoad;
  const Transform& t = obj.transform();
  Vec3 p = t.localPosition(), s = t.localScale();
  Quat q = t.localRotation();
  j["position"] = Json::array({p.x, p.y, p.z});
  j["rotation"] = Json::array({q.x, q.y, q.z, q.w});
  j["scale"] = Json::array({s.x, s.y, s.z});
  Json comps = Json::array();
  for (auto& c : obj.components()) {
    // The transform is left out because its pose is already written as position, rotation and
    // scale above.
    if (!c->IsAlive() || c.get() == &t) continue;
    Json cj = Json::object();
    cj["type"] = c->TypeName();
    cj["enabled"] = c->enabled();
    Json fields = Json::object();
    FieldsSaver saver(fields, ctx);
    c->Describe(saver);
    Json block = Json::object();
    // A component with fields type = 1 and speed = 2 becomes "speed": 2 beside a block "fields":
    // {"type": 1}, so its own type name is not overwritten.
    for (auto& [k, v] : fields.items()) {
      if (IsReservedMember(k)) block[k] = v;
      else cj[k] = v;
    }
    if (!block.empty()) cj["fields"] = std::move(block);
    comps.push_back(std::move(cj));
  }
  j["components"] = std::move(comps);
  Json children = Json::array();
  for (const Transform* child : t.children())
    if (child->sceneObject() && child->sceneObject()->IsAlive()) children.push_back(DumpTree(*child->sceneObject(), ctx));
  j["children"] = std::move(children);
  return j;
}

}  // namespace

Json DumpObject(const SceneObject& obj) {
  PathSaveContext ctx;
  return DumpTree(obj, ctx);
}

}  // namespace engine
