/*
 * Builds scene objects, components and inline assets from parsed JSON. BuildObject makes one entry
 * and recurses through BuildChildren; the fields of components and assets are filled by
 * LoadMembers, which lets the type describe its fields and matches them to JSON members by name.
 * The steps share where_, the place being read, and error_, which keeps the first failure. Work
 * that must wait, such as an inline asset's OnLoaded, is queued with Defer for RunFixups to run
 * after building. Rollback takes back the top-level objects of a load that failed.
 */
#include "engine/content/content_builder.hpp"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/log.hpp"
#include "engine/reflect/asset.hpp"
#include "engine/reflect/json.hpp"
#include "engine/reflect/json_text.hpp"
#include "engine/reflect/registry.hpp"
#include "engine/scene/scene.hpp"

namespace engine::content {

// Meant for a path already known not to be a regular file. The error_code overloads return false
// instead of throwing, so a path that cannot be examined ends up as "no such file".
std::string NotAFileReason(const std::string& fullPath) {
  std::error_code ec;
  if (std::filesystem::is_directory(fullPath, ec)) return "a folder, not a file";
  if (std::filesystem::exists(fullPath, ec)) return "not a regular file";
  return "no such file";
}

bool ReadJsonFile(const std::string& display, const std::string& fullPath, Json& out, std::string& err) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(fullPath, ec)) {
    err = display + ": " + NotAFileReason(fullPath);
    return false;
  }
  std::ifstream in(fullPath, std::ios::binary);
  if (!in) {
    err = display + ": cannot read the file";
    return false;
  }
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) {
    err = display + ": cannot read the file";
    return false;
  }
  if (!ParseJson(text.str(), out, err)) {
    err = display + ": " + err;
    return false;
  }
  return true;
}

namespace {

bool IsAnyOf(std::string_view key, std::initializer_list<std::string_view> names) {
  for (std::string_view n : names)
    if (n == key) return true;
  return false;
}

// One JSON member waiting for a field. `value` points into the entry, which must outlive it;
// `used` is set when a field claims the member, and one left unclaimed is reported as unknown.
struct Member {
  std::string name;
  const Json* value;
  bool used = false;
};

// Feeds the members of an entry to the fields a type declares.
class MemberLoader : public Fields {
 public:
  MemberLoader(std::vector<Member>& members, Builder& builder) : members_(members), builder_(builder) {}
  // Claims the first unused member with the field's name. A field with no such member keeps the
  // value it had, which is what lets an entry patch just a few fields of a template copy.
  void Field(const char* name, void* value, const FieldOps& ops) override {
    if (builder_.failed()) return;
    for (Member& m : members_) {
      if (m.used || m.name != name) continue;
      m.used = true;
      std::string outer = builder_.where().field;
      // Nested values extend the path: a field `rate` inside an inline asset held by `clip` is
      // reported as 'clip.rate'. The outer name is put back afterwards for the next field.
      builder_.where().field = outer.empty() ? std::string(name) : outer + "." + name;
      std::string err;
      // If the load has already called Fail deeper down, that more exact message stays and this
      // one is dropped.
      if (!ops.load(value, *m.value, builder_, err)) builder_.Fail(err.empty() ? "invalid value" : err);
      builder_.where().field = outer;
      return;
    }
  }

 private:
  std::vector<Member>& members_;
  Builder& builder_;
};

// Absent and invalid are different results: an absent key returns true with `present` false and
// `out` untouched, while a bad value returns false with the failure recorded under `key`.
template <class T>
bool ReadValue(const Json& entry, const char* key, T& out, bool& present, Builder& b) {
  auto it = entry.find(key);
  present = it != entry.end();
  if (!present) return true;
  std::string err;
  if (FieldTraits<T>::Load(out, *it, b, err)) return true;
  b.where().field = key;
  return b.Fail(err);
}

}  // namespace

Builder::Builder(Kind kind, std::string file, Scene* scene) : kind_(kind), file_(std::move(file)), scene_(scene) {}

// Records the first failure and ignores later ones, which are often its consequences. It returns
// false in both cases, so callers can write `return Fail(...)`. A full message reads "park.json:
// object 'Gate/Lamp', component 'Light', field 'color': reason"; the component text brings its own
// quotes because it may also be an index such as [2].
bool Builder::Fail(const std::string& reason) {
  if (failed()) return false;
  std::string place;
  std::string objectPath = where_.object ? where_.object->Path() : where_.objectPath;
  if (!objectPath.empty()) place = "object '" + objectPath + "'";
  if (!where_.component.empty()) place += (place.empty() ? "" : ", ") + std::string("component ") + where_.component;
  if (!where_.field.empty()) place += (place.empty() ? "" : ", ") + std::string("field '") + where_.field + "'";
  error_ = file_ + ": " + (place.empty() ? std::string() : place + ": ") + reason;
  return false;
}

bool Builder::CheckMembers(const Json& entry, std::initializer_list<std::string_view> allowed) {
  for (auto& [key, value] : entry.items()) {
    if (IsAnyOf(key, allowed)) continue;
    where_.field = key;
    return Fail("unknown field");
  }
  return true;
}

// Builds one entry with everything below it, or records a failure and returns null. An object
// created before the failure stays in the scene until Rollback. A negative index means that
// parentPath alone names the entry; otherwise index 2 under "Gate" is "Gate/[2]" until the name is
// read.
SceneObject* Builder::BuildObject(const Json& entry, Transform* parent, const std::string& parentPath, int depth,
                                  int index) {
  where_ = Where{};
  // Until the entry's name is known it is named by its place in the list.
  where_.objectPath = index < 0 ? parentPath
                                : (parentPath.empty() ? "" : parentPath + "/") + "[" + std::to_string(index) + "]";
  // Checked before anything is created or any child is entered, so deeply nested input ends in an
  // error instead of exhausting the stack.
  if (depth >= kMaxObjectDepth) {
    Fail("objects are nested more than " + std::to_string(kMaxObjectDepth) + " levels deep");
    return nullptr;
  }
  if (!entry.is_object()) {
    Fail(std::string("expected an object entry, got ") + entry.type_name());
    return nullptr;
  }
  std::string name = "Object";
  bool hasName = false;
  if (!ReadValue(entry, "name", name, hasName, *this)) return nullptr;
  where_.objectPath = parentPath.empty() ? name : parentPath + "/" + name;

  const bool isInstance = entry.contains("template");
  if (isInstance) {
    if (!CheckMembers(entry,
                      {"template", "name", "tag", "layer", "active", "keepOnLoad", "position", "rotation", "scale",
                       "components", "children", "overrides"})) {
      return nullptr;
    }
  } else {
    if (entry.contains("overrides")) {
      where_.field = "overrides";
      Fail("only an entry with a \"template\" has overrides");
      return nullptr;
    }
    if (!CheckMembers(entry,
                      {"name", "tag", "layer", "active", "keepOnLoad", "position", "rotation", "scale", "components",
                       "children"})) {
      return nullptr;
    }
  }

  SceneObject* obj = nullptr;
  if (isInstance) {
    const Json& t = entry["template"];
    if (!t.is_string()) {
      where_.field = "template";
      Fail(std::string("expected a template path, got ") + t.type_name());
      return nullptr;
    }
    std::string err;
    SceneObject* templ = TemplateFromContent(t.get<std::string>(), err);
    if (!templ) {
      where_.field = "template";
      Fail(err);
      return nullptr;
    }
    obj = scene_->Instantiate(*templ, parent);
    if (!obj) {
      where_.field = "template";
      Fail("the template could not be copied");
      return nullptr;
    }
    // A placed copy is named like the template, not like a run-time clone.
    obj->name = hasName ? name : templ->name;
    // Set before ApplyObjectMembers, so a keepOnLoad in the entry itself wins over the template's.
    obj->keepOnLoad = templ->keepOnLoad;
  } else {
    obj = scene_->CreateObject(name, parent);
  }
  // Recorded before the members are applied, so that Rollback knows this root even if one of the
  // next steps fails.
  if (!parent) roots_.push_back(Ref<SceneObject>(obj));
  where_.object = Ref<SceneObject>(obj);

  // The order matters: overrides are looked up before this entry's own children are built, so an
  // override path cannot match one of those by name.
  if (!ApplyObjectMembers(*obj, entry)) return nullptr;
  if (auto it = entry.find("components"); it != entry.end() && !ApplyComponents(*obj, *it, isInstance)) return nullptr;
  if (auto it = entry.find("overrides"); it != entry.end() && !ApplyOverrides(*obj, *it, depth)) return nullptr;
  if (auto it = entry.find("children"); it != entry.end() && !BuildChildren(*obj, *it, depth)) return nullptr;
  return obj;
}

// Shared by object entries and override patches. Only members that are present are written, so the
// rest of a template copy keeps the template's values. `active` is applied last here, but still
// before the entry's components.
bool Builder::ApplyObjectMembers(SceneObject& obj, const Json& entry) {
  where_.object = Ref<SceneObject>(&obj);
  where_.component.clear();
  where_.field.clear();
  bool present = false;
  std::string tag;
  if (!ReadValue(entry, "tag", tag, present, *this)) return false;
  if (present) obj.tag = tag;
  int layer = 0;
  if (!ReadValue(entry, "layer", layer, present, *this)) return false;
  if (present) obj.layer = layer;
  bool keep = false;
  if (!ReadValue(entry, "keepOnLoad", keep, present, *this)) return false;
  if (present) obj.keepOnLoad = keep;
  Vec3 position{0};
  if (!ReadValue(entry, "position", position, present, *this)) return false;
  if (present) obj.transform().SetLocalPosition(position);
  Quat rotation = QuatIdentity();
  if (!ReadValue(entry, "rotation", rotation, present, *this)) return false;
  if (present) obj.transform().SetLocalRotation(rotation);
  Vec3 scale{1};
  if (!ReadValue(entry, "scale", scale, present, *this)) return false;
  if (present) obj.transform().SetLocalScale(scale);
  bool active = true;
  if (!ReadValue(entry, "active", active, present, *this)) return false;
  if (present) obj.SetActive(active);
  return true;
}

bool Builder::ApplyComponents(SceneObject& obj, const Json& list, bool matchExisting) {
  where_.object = Ref<SceneObject>(&obj);
  where_.component.clear();
  where_.field.clear();
  if (!list.is_array()) {
    where_.field = "components";
    return Fail(std::string("expected an array of components, got ") + list.type_name());
  }
  // On a template copy the n-th entry of a type patches the n-th component of that type.
  std::vector<std::pair<std::string, int>> seen;
  for (std::size_t i = 0; i < list.size(); ++i) {
    const Json& entry = list[i];
    where_.component = "[" + std::to_string(i) + "]";
    where_.field.clear();
    auto typeIt = entry.is_object() ? entry.find("type") : entry.end();
    if (!entry.is_object() || typeIt == entry.end() || !typeIt->is_string())
      return Fail("expected an object with a \"type\" member naming the component type");
    std::string type = typeIt->get<std::string>();
    where_.component = "'" + type + "'";

    Component* comp = nullptr;
    if (matchExisting) {
      int index = 0;
      // `seen` holds the next index for each type. If the template has two AudioPlayers, the first
      // two entries of that type patch them in order, and a third finds none left and adds a new
      // component.
      auto s = std::find_if(seen.begin(), seen.end(), [&](auto& p) { return p.first == type; });
      if (s == seen.end()) seen.push_back({type, 1});
      else index = s->second++;
      // Counts down over live components of this type only. The object's transform is passed over;
      // its values come from position, rotation and scale on the object entry.
      for (auto& c : obj.components()) {
        if (!c->IsAlive() || c.get() == &obj.transform() || type != c->TypeName()) continue;
        if (index-- == 0) {
          comp = c.get();
          break;
        }
      }
    }
    if (!comp) {
      std::unique_ptr<Component> made = TypeRegistry::CreateComponent(type);
      if (!made) return Fail("unknown component type");
      comp = scene_->AddComponent(obj, std::move(made));
    }
    bool present = false;
    // `enabled` is read here rather than through Describe, which is why it is passed as reserved
    // below. When it is absent, the component keeps the state it has.
    bool enabled = true;
    if (!ReadValue(entry, "enabled", enabled, present, *this)) return false;
    if (present) comp->SetEnabled(enabled);
    if (!LoadMembers([comp](Fields& f) { comp->Describe(f); }, entry, {"type", "enabled"})) return false;
  }
  where_.component.clear();
  return true;
}

// Patches objects inside a template copy, keyed by their path below it: "Post/Lamp" and
// "./Post/Lamp" name the same descendant, and "." or an empty path names the copy itself. A patch
// cannot rename its target, since "name" is not among the allowed members.
bool Builder::ApplyOverrides(SceneObject& copy, const Json& overrides, int depth) {
  where_.object = Ref<SceneObject>(&copy);
  where_.component.clear();
  where_.field = "overrides";
  if (!overrides.is_object())
    return Fail(std::string("expected an object of descendant paths, got ") + overrides.type_name());
  for (auto& [path, patch] : overrides.items()) {
    where_.object = Ref<SceneObject>(&copy);
    where_.component.clear();
    where_.field = "overrides";
    std::string_view rel = path;
    if (rel.rfind("./", 0) == 0) rel.remove_prefix(2);
    SceneObject* target = nullptr;
    if (rel == "." || rel.empty()) target = &copy;
    else if (Transform* t = copy.transform().Find(rel)) target = t->sceneObject();
    if (!target) return Fail("no object '" + path + "' in the template");
    where_.object = Ref<SceneObject>(target);
    where_.field.clear();
    if (!patch.is_object()) {
      where_.field = "overrides";
      return Fail(std::string("expected an object, got ") + patch.type_name());
    }
    if (!CheckMembers(patch, {"tag", "layer", "active", "position", "rotation", "scale", "components", "children"}))
      return false;
    if (!ApplyObjectMembers(*target, patch)) return false;
    if (auto it = patch.find("components"); it != patch.end() && !ApplyComponents(*target, *it, true)) return false;
    if (auto it = patch.find("children"); it != patch.end() && !BuildChildren(*target, *it, depth + 1)) return false;
  }
  where_.field.clear();
  return true;
}

bool Builder::BuildChildren(SceneObject& obj, const Json& list, int depth) {
  if (!list.is_array()) {
    where_.object = Ref<SceneObject>(&obj);
    where_.component.clear();
    where_.field = "children";
    return Fail(std::string("expected an array of objects, got ") + list.type_name());
  }
  std::string path = obj.Path();
  for (std::size_t i = 0; i < list.size(); ++i)
    if (!BuildObject(list[i], &obj.transform(), path, depth + 1, static_cast<int>(i))) return false;
  return true;
}

// Collects the entry's members, lets `describe` claim them by name, then fails on the first one
// left over, which catches misspelled fields. Names in `reserved` are the caller's to read and are
// skipped.
bool Builder::LoadMembers(const std::function<void(Fields&)>& describe, const Json& entry,
                          std::initializer_list<std::string_view> reserved) {
  if (failed()) return false;
  if (!entry.is_object()) return Fail(std::string("expected an object, got ") + entry.type_name());
  // A "fields" block holds fields whose names the entry itself reserves ("type", "enabled").
  std::vector<Member> members;
  const Json* block = nullptr;
  for (auto& [key, value] : entry.items()) {
    if (IsAnyOf(key, reserved)) continue;
    // With {"type": "Zone", "fields": {"type": "soft"}} the inner value fills a field that is
    // itself called type. A "fields" value that is not an object is treated as an ordinary member.
    if (key == "fields" && value.is_object()) {
      block = &value;
      continue;
    }
    members.push_back({key, &value});
  }
  std::string outer = where_.field;
  auto fieldName = [&](const std::string& name) { return outer.empty() ? name : outer + "." + name; };
  if (block) {
    for (auto& [key, value] : block->items()) {
      // Without this check the field would take the direct value, and the one in the block would
      // be reported as an unknown field.
      for (const Member& m : members)
        if (m.name == key) {
          where_.field = fieldName(key);
          return Fail("given twice (directly and in \"fields\")");
        }
      members.push_back({key, &value});
    }
  }
  MemberLoader loader(members, *this);
  describe(loader);
  if (failed()) return false;
  for (const Member& m : members) {
    if (m.used) continue;
    where_.field = fieldName(m.name);
    return Fail("unknown field");
  }
  return true;
}

// The place is stored with the fixup, because where_ will have moved on by the time it runs and an
// error should name the entry that asked for it.
void Builder::Defer(std::function<bool(LoadContext&, std::string& err)> fixup) {
  fixups_.push_back({where_, std::move(fixup)});
}

bool Builder::RunFixups() {
  // Fixups may register more; index, and copy each one out before running it.
  for (std::size_t i = 0; i < fixups_.size() && !failed(); ++i) {
    where_ = fixups_[i].where;
    auto fn = fixups_[i].fn;
    if (!fn) {
      Log::Warning(file_ + ": an empty reference fixup was skipped");
      continue;
    }
    std::string err;
    if (!fn(*this, err)) Fail(err.empty() ? "the reference could not be resolved" : err);
  }
  fixups_.clear();
  where_ = Where{};
  return !failed();
}

// Destroys the last root first. A Ref whose object is already gone gives null and is skipped.
// roots_ ends up empty, so a second call destroys nothing, and error_ is kept for the caller.
void Builder::Rollback() {
  if (!scene_) return;
  for (auto it = roots_.rbegin(); it != roots_.rend(); ++it)
    if (SceneObject* root = it->Get()) scene_->Destroy(root);
  roots_.clear();
  fixups_.clear();
}

// Splits at the first slash: "/Gate/Lamp" looks for a root named "Gate" and then for "Lamp" below
// it. A root with the right name but no such descendant does not end the search, since roots may
// share a name.
SceneObject* Builder::FindInLoad(const std::string& path) const {
  std::string_view p = path;
  if (!p.empty() && p.front() == '/') p.remove_prefix(1);
  auto slash = p.find('/');
  std::string_view first = p.substr(0, slash);
  // Objects of this file first: a survivor of the previous load may share their names.
  for (const Ref<SceneObject>& r : roots_) {
    SceneObject* root = r.Get();
    if (!root || root->name != first) continue;
    if (slash == std::string_view::npos) return root;
    if (Transform* t = root->transform().Find(p.substr(slash + 1))) return t->sceneObject();
  }
  return scene_ ? scene_->FindByPath(p) : nullptr;
}

// What a path is relative to depends on the kind of file being loaded, but "template:" works for
// every kind. When nothing is found, err is set and null returned; recording the failure is left
// to the caller.
SceneObject* Builder::ResolvePath(const std::string& path, std::string& err) {
  static constexpr std::string_view kTemplate = "template:";
  if (path.rfind(kTemplate, 0) == 0) return TemplateFromContent(path.substr(kTemplate.size()), err);
  switch (kind_) {
    case Kind::Scene:
      if (SceneObject* obj = FindInLoad(path)) return obj;
      err = "no object '" + path + "' in the scene";
      return nullptr;
    case Kind::Template: {
      SceneObject* root = templateRoot_.Get();
      std::string_view rel = path;
      if (rel.rfind("./", 0) == 0) rel.remove_prefix(2);
      if (root && (rel == "." || rel.empty())) return root;
      if (root)
        if (Transform* t = root->transform().Find(rel)) return t->sceneObject();
      err = "no object '" + path + "' in the template (paths start below the template root; \".\" is the root)";
      return nullptr;
    }
    case Kind::Asset:
      break;
  }
  err = "an asset can only refer to templates (\"template:path\"), not to '" + path + "'";
  return nullptr;
}

std::shared_ptr<Asset> Builder::LoadAsset(const std::string& path, std::string& err) {
  return AssetFromContent(path, err);
}

// The asset is returned before its OnLoaded has run, so it must not be treated as finished until
// RunFixups has succeeded.
std::shared_ptr<Asset> Builder::MakeInlineAsset(const Json& value, std::string& err) {
  auto typeIt = value.is_object() ? value.find("type") : value.end();
  if (!value.is_object() || typeIt == value.end() || !typeIt->is_string()) {
    err = "an inline asset needs a \"type\" member naming the asset type";
    return nullptr;
  }
  std::string type = typeIt->get<std::string>();
  std::shared_ptr<Asset> asset = TypeRegistry::CreateAsset(type);
  if (!asset) {
    err = "unknown asset type '" + type + "'";
    return nullptr;
  }
  if (!LoadMembers([&asset](Fields& f) { asset->Describe(f); }, value, {"type"})) {
    // LoadMembers has already recorded this failure together with its place, so passing the text
    // to Fail again changes nothing.
    err = error_;
    return nullptr;
  }
  // After the references of its own fields, which were deferred first.
  Defer([asset](LoadContext&, std::string& e) {
    // The captured pointer keeps the asset alive until this runs. An inline asset nested in this
    // one queued its own OnLoaded during LoadMembers, so the inner asset is finished before the
    // outer one.
    if (asset->OnLoaded(e)) return true;
    if (e.empty()) e = "the inline " + std::string(asset->TypeName()) + " refused its values";
    return false;
  });
  return asset;
}

}  // namespace engine::content
