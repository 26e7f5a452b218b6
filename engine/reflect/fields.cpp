/*
 * Converts typed fields to and from JSON and copies them between objects. A type's Describe names
 * its fields to a visitor: the loader looks each one up in a JSON object, the saver writes it, and
 * the copier matches it with a recorded source field. The visitors work on untyped pointers, with
 * FieldOps supplying the typed operation. A failed load returns false with a message, which outer
 * levels prefix with the field name or list index.
 */
#include "engine/reflect/fields.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/reflect/asset.hpp"
#include "engine/reflect/json.hpp"
#include "engine/scene/scene_object.hpp"

namespace engine {

std::shared_ptr<Asset> detail::WrappedAsset(const Asset& a) { return a.Wrapped(); }
const char* detail::AssetTypeName(const Asset& a) { return a.TypeName(); }

void FieldTraits<bool>::Save(const bool& v, Json& out, SaveContext&) { out = v; }

bool FieldTraits<bool>::Load(bool& v, const Json& in, LoadContext&, std::string& err) {
  if (!in.is_boolean()) return detail::WrongType(err, "a boolean", in);
  v = in.get<bool>();
  return true;
}

void FieldTraits<std::string>::Save(const std::string& v, Json& out, SaveContext&) { out = v; }

bool FieldTraits<std::string>::Load(std::string& v, const Json& in, LoadContext&, std::string& err) {
  if (!in.is_string()) return detail::WrongType(err, "a string", in);
  v = in.get<std::string>();
  return true;
}

void FieldTraits<Quat>::Save(const Quat& q, Json& out, SaveContext&) { out = Json::array({q.x, q.y, q.z, q.w}); }

// Three numbers are read as Euler degrees, four as a quaternion; the array length decides. The
// second form is normalised, so [0, 0, 0, 2] loads as the identity rotation.
bool FieldTraits<Quat>::Load(Quat& q, const Json& in, LoadContext&, std::string& err) {
  if (in.is_array() && in.size() == 3) {
    float e[3];
    if (!detail::LoadFloats(e, 3, in, err)) return false;
    q = QuatFromEuler(Vec3(e[0], e[1], e[2]));
    return true;
  }
  float f[4];
  if (!detail::LoadFloats(f, 4, in, err)) {
    err = "expected Euler degrees [x, y, z] or a quaternion [x, y, z, w]";
    return false;
  }
  // The JSON order is x, y, z, w, but the constructor takes w first.
  q = glm::normalize(Quat(f[3], f[0], f[1], f[2]));
  return true;
}

void FieldTraits<Color>::Save(const Color& c, Json& out, SaveContext&) { out = Json::array({c.r, c.g, c.b, c.a}); }

bool FieldTraits<Color>::Load(Color& c, const Json& in, LoadContext&, std::string& err) {
  if (in.is_string()) {
    std::string s = in.get<std::string>();
    if (!s.empty() && s[0] == '#') s.erase(0, 1);
    // With length and digits checked here, strtol below gets two hex digits each time and needs no
    // error handling.
    if ((s.size() != 6 && s.size() != 8) || s.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
      err = "expected a colour \"#rrggbb\" or \"#rrggbbaa\"";
      return false;
    }
    // Reads the i-th pair of digits as a value from 0 to 1: in "ff8000", byte(1) takes "80", which
    // is 128, and gives about 0.502.
    auto byte = [&](int i) { return static_cast<float>(std::strtol(s.substr(static_cast<std::size_t>(i) * 2, 2).c_str(), nullptr, 16)) / 255.0f; };
    c = Color{byte(0), byte(1), byte(2), s.size() == 8 ? byte(3) : 1.0f};
    return true;
  }
  if (in.is_array() && (in.size() == 3 || in.size() == 4)) {
    // Alpha stays 1 when the array has three components. Values are not clamped, so components
    // above 1 are kept.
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

bool WrongType(std::string& err, const char* want, const Json& got) {
  err = std::string("expected ") + want + ", got " + got.type_name();
  return false;
}

bool IsNull(const Json& in) { return in.is_null(); }
void SaveNull(Json& out) { out = nullptr; }
void SaveInteger(std::int64_t v, Json& out) { out = v; }
void SaveUnsigned(std::uint64_t v, Json& out) { out = v; }
void SaveNumber(double v, Json& out) { out = v; }

// Integer fields accept a floating-point token that holds a whole number in range ("3.0").
static bool WholeNumberWithin(const Json& in, double min, double max, double& out) {
  if (!in.is_number_float()) return false;
  out = in.get<double>();
  // Infinity equals its own floor, hence the separate finite test; 3.0 passes and 3.5 does not.
  return std::isfinite(out) && out == std::floor(out) && out >= min && out <= max;
}

bool LoadInteger(const Json& in, std::int64_t min, std::int64_t max, std::int64_t& out, std::string& err) {
  if (in.is_number_integer()) {
    const auto x = in.get<std::int64_t>();
    // The unsigned value is compared first: 18446744073709551615 read as a signed 64-bit integer
    // is -1, which would pass the range test of a signed field.
    if ((in.is_number_unsigned() && in.get<std::uint64_t>() > static_cast<std::uint64_t>(max)) || x < min || x > max) {
      err = "integer out of range";
      return false;
    }
    out = x;
    return true;
  }
  if (double d = 0; WholeNumberWithin(in, static_cast<double>(min), static_cast<double>(max), d)) {
    out = static_cast<std::int64_t>(d);
    return true;
  }
  return WrongType(err, "an integer", in);
}

bool LoadUnsigned(const Json& in, std::uint64_t max, std::uint64_t& out, std::string& err) {
  if (in.is_number_integer()) {
    // The JSON parser stores a literal without a minus sign as unsigned, so -3 is recognised by
    // its stored type before it could wrap to a huge value.
    if (!in.is_number_unsigned()) {
      err = "expected a non-negative integer";
      return false;
    }
    const auto x = in.get<std::uint64_t>();
    if (x > max) {
      err = "integer out of range";
      return false;
    }
    out = x;
    return true;
  }
  if (double d = 0; WholeNumberWithin(in, 0, static_cast<double>(max), d)) {
    out = static_cast<std::uint64_t>(d);
    return true;
  }
  return WrongType(err, "an integer", in);
}

// Integer tokens are accepted as well as fractions, so 3 loads into a float field as 3.0.
template <class T>
static bool LoadNumberAs(const Json& in, T& out, std::string& err) {
  if (!in.is_number()) return WrongType(err, "a number", in);
  out = in.get<T>();
  return true;
}
bool LoadNumber(const Json& in, float& out, std::string& err) { return LoadNumberAs(in, out, err); }
bool LoadNumber(const Json& in, double& out, std::string& err) { return LoadNumberAs(in, out, err); }

void SaveFloats(const float* v, int n, Json& out) {
  out = Json::array();
  for (int i = 0; i < n; ++i) out.push_back(v[i]);
}

// Elements before a bad one are already written when this fails, so `out` may be partly filled.
bool LoadFloats(float* out, int n, const Json& in, std::string& err) {
  if (!in.is_array() || in.size() != static_cast<std::size_t>(n)) {
    err = "expected an array of " + std::to_string(n) + " numbers";
    return false;
  }
  for (int i = 0; i < n; ++i) {
    if (!in[static_cast<std::size_t>(i)].is_number()) {
      err = "expected an array of " + std::to_string(n) + " numbers";
      return false;
    }
    out[i] = in[static_cast<std::size_t>(i)].get<float>();
  }
  return true;
}

void SaveList(const void* list, const ListAccess& access, Json& out, SaveContext& ctx) {
  out = Json::array();
  const std::size_t n = access.size(list);
  for (std::size_t i = 0; i < n; ++i) {
    Json j;
    access.element.save(access.at(list, i), j, ctx);
    out.push_back(std::move(j));
  }
}

bool LoadList(void* list, const ListAccess& access, const Json& in, LoadContext& ctx, std::string& err) {
  if (!in.is_array()) return WrongType(err, "an array", in);
  // The list is given its length up front because the loop writes elements in place through
  // mutableAt.
  access.reset(list, in.size());
  for (std::size_t i = 0; i < in.size(); ++i) {
    std::string e;
    if (!access.element.load(access.mutableAt(list, i), in[i], ctx, e)) {
      // Nested failures build a path: a string in the third place of a number list reports "[2]:
      // expected a number, got string".
      err = "[";
      err += std::to_string(i);
      err += "]: ";
      err += e;
      return false;
    }
  }
  return true;
}

void SaveRef(const Object* target, Json& out, SaveContext& ctx) { out = ctx.RefToJson(target); }
void SaveAsset(const Asset* asset, Json& out, SaveContext& ctx) { out = ctx.AssetToJson(asset); }

// Null is a valid value and clears the field. `out` is cleared first, so a failed load leaves it
// null instead of holding the previous asset.
bool LoadAsset(const Json& in, LoadContext& ctx, std::shared_ptr<Asset>& out, std::string& err) {
  out.reset();
  if (in.is_null()) return true;
  if (in.is_string()) {
    out = ctx.LoadAsset(in.get<std::string>(), err);
  } else if (in.is_object()) {
    out = ctx.MakeInlineAsset(in, err);
  } else {
    return WrongType(err, "an asset path or an inline asset", in);
  }
  return out != nullptr;
}

// A constant of the wrong JSON type makes get throw; the exception is swallowed and `v` keeps the
// value the caller gave it.
template <class V>
void ReadActionArg(const Json& arg, V& v) {
  try {
    v = arg.get<V>();
  } catch (const std::exception&) {
  }
}
// The template body lives in this source file, so an argument type used elsewhere needs an
// instantiation in this list to link.
template void ReadActionArg(const Json&, bool&);
template void ReadActionArg(const Json&, int&);
template void ReadActionArg(const Json&, unsigned&);
template void ReadActionArg(const Json&, long&);
template void ReadActionArg(const Json&, unsigned long&);
template void ReadActionArg(const Json&, long long&);
template void ReadActionArg(const Json&, unsigned long long&);
template void ReadActionArg(const Json&, float&);
template void ReadActionArg(const Json&, double&);
template void ReadActionArg(const Json&, std::string&);

// Field calls cannot return an error, so the loader stores the first one while `describe` runs and
// Finish reports it.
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
  // The source is recorded first because the copier pairs fields by position while the destination
  // is described.
  FieldsRecorder rec;
  describeSrc(rec);
  FieldsCopier copier(rec.fields, ctx);
  describeDst(copier);
}

// `component` is written only when the object form names one, so callers should pass it in empty.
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
    // Unknown members are refused so that a misspelt "component" is reported instead of ignored.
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

// An empty name lets the object itself win before its components. With a name, only live
// components of exactly that type name are tried, and `accepts` must still agree. `obj` must not
// be null.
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
  // Noted before the lookup, because Finish reports a JSON key that no Field call has named as
  // unknown.
  used_.emplace_back(name);
  // The first error is kept, and the fields after it are not loaded.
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
  // The FieldOps address stands for the field's type, and copying between different types would
  // misread memory. On a mismatch the destination keeps its value; the index has already moved on,
  // so later fields still pair by position.
  if (s.ops != &ops || std::string_view(s.name) != name) return;
  ops.copy(value, s.value, ctx_);
}

}  // namespace engine
