#include "engine/reflect/fields.hpp"

#include <algorithm>
#include <cstdlib>

#include "engine/reflect/asset.hpp"
#include "engine/scene/scene_object.hpp"

namespace engine {

std::shared_ptr<Asset> detail::WrappedAsset(const Asset& a) { return a.Wrapped(); }
const char* detail::AssetTypeName(const Asset& a) { return a.TypeName(); }

bool FieldTraits<Color>::Load(Color& c, const Json& in, LoadContext&, std::string& err) {
  if (in.is_string()) {
    std::string s = in.get<std::string>();
    if (!s.empty() && s[0] == '#') s.erase(0, 1);
    if ((s.size() != 6 && s.size() != 8) || s.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
      err = "expected a colour \"#rrggbb\" or \"#rrggbbaa\"";
      return false;
    }
    auto byte = [&](int i) { return static_cast<float>(std::strtol(s.substr(static_cast<std::size_t>(i) * 2, 2).c_str(), nullptr, 16)) / 255.0f; };
    c = Color{byte(0), byte(1), byte(2), s.size() == 8 ? byte(3) : 1.0f};
    return true;
  }
  if (in.is_array() && (in.size() == 3 || in.size() == 4)) {
    float f[4] = {1, 1, 1, 1};
    for (std::size_t i = 0; i < in.size(); ++i) {
      if (!in[i].is_number()) {
        err = "expected colour components as numbers";
        return false;
      }
      f[i] = in[i].get<float>();
    }
    c = Color{f[0], f[1], f[2], f[3]};
    return true;
  }
  err = std::string("expected a colour, got ") + in.type_name();
  return false;
}

namespace detail {

bool LoadDescribed(const std::function<void(Fields&)>& describe, const Json& in, LoadContext& ctx, std::string& err) {
  if (!in.is_object()) return WrongType(err, "an object", in);
  FieldsLoader loader(in, ctx);
  describe(loader);
  return loader.Finish(err);
}

void SaveDescribed(const std::function<void(Fields&)>& describe, Json& out, SaveContext& ctx) {
  out = Json::object();
  FieldsSaver saver(out, ctx);
  describe(saver);
}

void CopyDescribed(const std::function<void(Fields&)>& describeDst, const std::function<void(Fields&)>& describeSrc,
                   CopyContext& ctx) {
  FieldsRecorder rec;
  describeSrc(rec);
  FieldsCopier copier(rec.fields, ctx);
  describeDst(copier);
}

bool ParseRefJson(const Json& in, std::string& path, std::string& component, std::string& err) {
  if (in.is_string()) {
    path = in.get<std::string>();
    return true;
  }
  if (in.is_object() && in.contains("path") && in["path"].is_string()) {
    path = in["path"].get<std::string>();
    if (in.contains("component")) {
      if (!in["component"].is_string()) {
        err = "reference \"component\" must be a type name";
        return false;
      }
      component = in["component"].get<std::string>();
    }
    for (auto& [k, v] : in.items())
      if (k != "path" && k != "component") {
        err = "unknown member \"" + k + "\" in a reference";
        return false;
      }
    return true;
  }
  err = std::string("expected a reference (a path, or {\"path\", \"component\"}), got ") + in.type_name();
  return false;
}

Object* PickRefTarget(SceneObject* obj, const std::string& componentName, const std::function<bool(Object*)>& accepts,
                      std::string& err) {
  if (componentName.empty() && accepts(obj)) return obj;
  for (auto& c : obj->components()) {
    if (!c->IsAlive()) continue;
    if (!componentName.empty() && componentName != c->TypeName()) continue;
    if (accepts(c.get())) return c.get();
  }
  std::string what = componentName.empty() ? std::string("component of the field's type") : componentName;
  err = "'";
  err += obj->Path();
  err += "' has no ";
  err += what;
  return nullptr;
}

}  // namespace detail

void FieldsLoader::Field(const char* name, void* value, const FieldOps& ops) {
  used_.emplace_back(name);
  if (!error_.empty()) return;
  auto it = in_.find(name);
  if (it == in_.end()) return;  // missing fields keep their defaults
  std::string err;
  if (!ops.load(value, *it, ctx_, err)) error_ = std::string("field '") + name + "': " + err;
}

bool FieldsLoader::Finish(std::string& err) {
  if (!error_.empty()) {
    err = error_;
    return false;
  }
  for (auto& [key, v] : in_.items()) {
    if (std::find(used_.begin(), used_.end(), key) == used_.end()) {
      err = "unknown field '" + key + "'";
      return false;
    }
  }
  return true;
}

void FieldsSaver::Field(const char* name, void* value, const FieldOps& ops) {
  Json j;
  ops.save(value, j, ctx_);
  out_[name] = std::move(j);
}

void FieldsCopier::Field(const char* name, void* value, const FieldOps& ops) {
  // Describe is deterministic, so the n-th field of the copy is the n-th of the source.
  if (index_ >= src_.size()) return;
  const RecordedField& s = src_[index_++];
  if (s.ops != &ops || std::string_view(s.name) != name) return;
  ops.copy(value, s.value, ctx_);
}

}  // namespace engine
