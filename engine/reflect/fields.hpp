#pragma once
// Reflection: every component, asset and plain record describes its fields once in
// `Describe(Fields&)`. That one description drives loading from JSON, Instantiate's deep copy,
// event wiring and debug dumps.
#include <cmath>
#include <concepts>
#include <cstdint>
#include <deque>
#include <functional>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/core/object.hpp"

namespace engine {

using Json = nlohmann::ordered_json;

class SceneObject;
class Component;
class Asset;
class Fields;

// Given to field loaders. Reference fields cannot resolve until every object of the file exists,
// so they register a fixup that the loader runs after building the whole tree.
class LoadContext {
 public:
  virtual ~LoadContext() = default;
  virtual void Defer(std::function<bool(LoadContext&, std::string& err)> fixup) = 0;
  // The object a reference text names (a path), or null with `err` set.
  virtual SceneObject* ResolvePath(const std::string& path, std::string& err) = 0;
  // A shared asset from its content path, or null with `err` set.
  virtual std::shared_ptr<Asset> LoadAsset(const std::string& path, std::string& err) = 0;
  // An asset written inline as an object with a "type" member.
  virtual std::shared_ptr<Asset> MakeInlineAsset(const Json& value, std::string& err) = 0;
};

class SaveContext {
 public:
  virtual ~SaveContext() = default;
  virtual Json RefToJson(const Object* target) = 0;
  virtual Json AssetToJson(const Asset* asset) = 0;
};

class CopyContext {
 public:
  virtual ~CopyContext() = default;
  // The copy of `source` when it lies inside the copied tree, else `source` itself.
  virtual Object* Map(Object* source) = 0;
};

struct FieldOps {
  const char* kind;
  void (*save)(const void* value, Json& out, SaveContext& ctx);
  bool (*load)(void* value, const Json& in, LoadContext& ctx, std::string& err);
  void (*copy)(void* dst, const void* src, CopyContext& ctx);
};

using ActionFn = std::function<void(Object* self, const Json* arg)>;

class Fields {
 public:
  virtual ~Fields() = default;

  template <class T>
  void operator()(const char* name, T& value);

  // An action content may wire to an event: no argument, or one constant argument.
  template <class C>
  void Action(const char* name, void (C::*fn)());
  template <class C, class A>
  void Action(const char* name, void (C::*fn)(A));

  virtual void Field(const char* name, void* value, const FieldOps& ops) = 0;
  virtual bool WantsActions() const { return false; }
  virtual void OnAction(const char* /*name*/, ActionFn /*fn*/, bool /*takesArg*/) {}
};

template <class T>
concept Describable = requires(T& t, Fields& f) { t.Describe(f); };

template <class T>
struct FieldTraits;  // specialised per kind below

template <class T>
const FieldOps& OpsOf();

// ---- value kinds ---------------------------------------------------------------------------

namespace detail {
// Asset is only declared here.
std::shared_ptr<Asset> WrappedAsset(const Asset& a);
const char* AssetTypeName(const Asset& a);
inline bool WrongType(std::string& err, const char* want, const Json& got) {
  err = std::string("expected ") + want + ", got " + got.type_name();
  return false;
}
}  // namespace detail

template <>
struct FieldTraits<bool> {
  static constexpr const char* kind = "bool";
  static void Save(const bool& v, Json& out, SaveContext&) { out = v; }
  static bool Load(bool& v, const Json& in, LoadContext&, std::string& err) {
    if (!in.is_boolean()) return detail::WrongType(err, "a boolean", in);
    v = in.get<bool>();
    return true;
  }
  static void Copy(bool& d, const bool& s, CopyContext&) { d = s; }
};

template <class T>
  requires(std::is_integral_v<T> && !std::is_same_v<T, bool>)
struct FieldTraits<T> {
  static constexpr const char* kind = "integer";
  static void Save(const T& v, Json& out, SaveContext&) { out = v; }
  static bool Load(T& v, const Json& in, LoadContext&, std::string& err) {
    if (in.is_number_integer()) {
      if constexpr (std::is_signed_v<T>) {
        auto x = in.get<std::int64_t>();
        if (in.is_number_unsigned() && in.get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<T>::max())) {
          err = "integer out of range";
          return false;
        }
        if (x < static_cast<std::int64_t>(std::numeric_limits<T>::min()) ||
            x > static_cast<std::int64_t>(std::numeric_limits<T>::max())) {
          err = "integer out of range";
          return false;
        }
        v = static_cast<T>(x);
      } else {
        if (!in.is_number_unsigned()) {
          err = "expected a non-negative integer";
          return false;
        }
        auto x = in.get<std::uint64_t>();
        if (x > static_cast<std::uint64_t>(std::numeric_limits<T>::max())) {
          err = "integer out of range";
          return false;
        }
        v = static_cast<T>(x);
      }
      return true;
    }
    if (in.is_number_float()) {
      double d = in.get<double>();
      if (std::isfinite(d) && d == std::floor(d) && d >= static_cast<double>(std::numeric_limits<T>::min()) &&
          d <= static_cast<double>(std::numeric_limits<T>::max())) {
        v = static_cast<T>(d);
        return true;
      }
    }
    return detail::WrongType(err, "an integer", in);
  }
  static void Copy(T& d, const T& s, CopyContext&) { d = s; }
};

template <class T>
  requires std::is_floating_point_v<T>
struct FieldTraits<T> {
  static constexpr const char* kind = "number";
  static void Save(const T& v, Json& out, SaveContext&) { out = v; }
  static bool Load(T& v, const Json& in, LoadContext&, std::string& err) {
    if (!in.is_number()) return detail::WrongType(err, "a number", in);
    v = in.get<T>();
    return true;
  }
  static void Copy(T& d, const T& s, CopyContext&) { d = s; }
};

template <class T>
  requires std::is_enum_v<T>
struct FieldTraits<T> {
  static constexpr const char* kind = "enum";
  using U = std::underlying_type_t<T>;
  static void Save(const T& v, Json& out, SaveContext&) { out = static_cast<std::int64_t>(v); }
  static bool Load(T& v, const Json& in, LoadContext& ctx, std::string& err) {
    U u{};
    if (!FieldTraits<U>::Load(u, in, ctx, err)) return false;
    v = static_cast<T>(u);
    return true;
  }
  static void Copy(T& d, const T& s, CopyContext&) { d = s; }
};

template <>
struct FieldTraits<std::string> {
  static constexpr const char* kind = "string";
  static void Save(const std::string& v, Json& out, SaveContext&) { out = v; }
  static bool Load(std::string& v, const Json& in, LoadContext&, std::string& err) {
    if (!in.is_string()) return detail::WrongType(err, "a string", in);
    v = in.get<std::string>();
    return true;
  }
  static void Copy(std::string& d, const std::string& s, CopyContext&) { d = s; }
};

namespace detail {
template <int N>
bool LoadFloats(float* out, const Json& in, std::string& err) {
  if (!in.is_array() || in.size() != static_cast<std::size_t>(N)) {
    err = "expected an array of " + std::to_string(N) + " numbers";
    return false;
  }
  for (int i = 0; i < N; ++i) {
    if (!in[i].is_number()) {
      err = "expected an array of " + std::to_string(N) + " numbers";
      return false;
    }
    out[i] = in[i].get<float>();
  }
  return true;
}
}  // namespace detail

template <int N>
struct VecTraitsBase {
  static constexpr const char* kind = "vector";
  template <class V>
  static void Save(const V& v, Json& out, SaveContext&) {
    out = Json::array();
    for (int i = 0; i < N; ++i) out.push_back(v[i]);
  }
  template <class V>
  static bool Load(V& v, const Json& in, LoadContext&, std::string& err) {
    float f[N];
    if (!detail::LoadFloats<N>(f, in, err)) return false;
    for (int i = 0; i < N; ++i) v[i] = f[i];
    return true;
  }
  template <class V>
  static void Copy(V& d, const V& s, CopyContext&) { d = s; }
};
template <> struct FieldTraits<Vec2> : VecTraitsBase<2> {};
template <> struct FieldTraits<Vec3> : VecTraitsBase<3> {};
template <> struct FieldTraits<Vec4> : VecTraitsBase<4> {};

// Rotations: three numbers are Euler degrees (what designers write), four are x, y, z, w.
template <>
struct FieldTraits<Quat> {
  static constexpr const char* kind = "rotation";
  static void Save(const Quat& q, Json& out, SaveContext&) { out = Json::array({q.x, q.y, q.z, q.w}); }
  static bool Load(Quat& q, const Json& in, LoadContext&, std::string& err) {
    if (in.is_array() && in.size() == 3) {
      float e[3];
      if (!detail::LoadFloats<3>(e, in, err)) return false;
      q = QuatFromEuler(Vec3(e[0], e[1], e[2]));
      return true;
    }
    float f[4];
    if (!detail::LoadFloats<4>(f, in, err)) {
      err = "expected Euler degrees [x, y, z] or a quaternion [x, y, z, w]";
      return false;
    }
    q = glm::normalize(Quat(f[3], f[0], f[1], f[2]));
    return true;
  }
  static void Copy(Quat& d, const Quat& s, CopyContext&) { d = s; }
};

// Colours: [r, g, b] or [r, g, b, a] in 0..1, or "#rrggbb" / "#rrggbbaa".
template <>
struct FieldTraits<Color> {
  static constexpr const char* kind = "colour";
  static void Save(const Color& c, Json& out, SaveContext&) { out = Json::array({c.r, c.g, c.b, c.a}); }
  static bool Load(Color& c, const Json& in, LoadContext&, std::string& err);
  static void Copy(Color& d, const Color& s, CopyContext&) { d = s; }
};

// ---- plain records -------------------------------------------------------------------------

namespace detail {
bool LoadDescribed(const std::function<void(Fields&)>& describe, const Json& in, LoadContext& ctx, std::string& err);
void SaveDescribed(const std::function<void(Fields&)>& describe, Json& out, SaveContext& ctx);
void CopyDescribed(const std::function<void(Fields&)>& describeDst, const std::function<void(Fields&)>& describeSrc,
                   CopyContext& ctx);
}  // namespace detail

template <class T>
  requires(Describable<T> && !std::is_base_of_v<Object, T>)
struct FieldTraits<T> {
  static constexpr const char* kind = "record";
  static void Save(const T& v, Json& out, SaveContext& ctx) {
    detail::SaveDescribed([&](Fields& f) { const_cast<T&>(v).Describe(f); }, out, ctx);
  }
  static bool Load(T& v, const Json& in, LoadContext& ctx, std::string& err) {
    return detail::LoadDescribed([&](Fields& f) { v.Describe(f); }, in, ctx, err);
  }
  static void Copy(T& d, const T& s, CopyContext& ctx) {
    if constexpr (std::is_copy_assignable_v<T>) d = s;
    detail::CopyDescribed([&](Fields& f) { d.Describe(f); }, [&](Fields& f) { const_cast<T&>(s).Describe(f); }, ctx);
  }
};

// ---- lists ---------------------------------------------------------------------------------

// Any indexable list: vectors, and deques where elements must keep their address on append.
template <class List, class T>
struct ListFieldTraits {
  static constexpr const char* kind = "list";
  static void Save(const List& v, Json& out, SaveContext& ctx) {
    out = Json::array();
    for (const T& e : v) {
      Json j;
      OpsOf<T>().save(&e, j, ctx);
      out.push_back(std::move(j));
    }
  }
  static bool Load(List& v, const Json& in, LoadContext& ctx, std::string& err) {
    if (!in.is_array()) return detail::WrongType(err, "an array", in);
    v.clear();
    v.resize(in.size());
    for (std::size_t i = 0; i < in.size(); ++i) {
      std::string e;
      if (!OpsOf<T>().load(&v[i], in[i], ctx, e)) {
        err = "[";
        err += std::to_string(i);
        err += "]: ";
        err += e;
        return false;
      }
    }
    return true;
  }
  static void Copy(List& d, const List& s, CopyContext& ctx) {
    d.resize(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) OpsOf<T>().copy(&d[i], &s[i], ctx);
  }
};

template <class T>
struct FieldTraits<std::vector<T>> : ListFieldTraits<std::vector<T>, T> {};
template <class T>
struct FieldTraits<std::deque<T>> : ListFieldTraits<std::deque<T>, T> {};

// ---- references ----------------------------------------------------------------------------

namespace detail {
// Picks the target a reference field wants from the object at its path: the object itself for
// object refs, else the component of the requested type (optionally of the named type).
Object* PickRefTarget(SceneObject* obj, const std::string& componentName,
                      const std::function<bool(Object*)>& accepts, std::string& err);
bool ParseRefJson(const Json& in, std::string& path, std::string& component, std::string& err);
}  // namespace detail

template <class T>
struct FieldTraits<Ref<T>> {
  static constexpr const char* kind = "reference";
  static void Save(const Ref<T>& v, Json& out, SaveContext& ctx) { out = ctx.RefToJson(v.Get()); }
  static bool Load(Ref<T>& v, const Json& in, LoadContext& ctx, std::string& err) {
    v.Reset();
    if (in.is_null()) return true;
    std::string path, component;
    if (!detail::ParseRefJson(in, path, component, err)) return false;
    Ref<T>* slot = &v;
    ctx.Defer([slot, path, component](LoadContext& c, std::string& e) {
      SceneObject* obj = c.ResolvePath(path, e);
      if (!obj) return false;
      Object* target = detail::PickRefTarget(obj, component, [](Object* o) { return dynamic_cast<T*>(o) != nullptr; }, e);
      if (!target) return false;
      *slot = Ref<T>(dynamic_cast<T*>(target));
      return true;
    });
    return true;
  }
  static void Copy(Ref<T>& d, const Ref<T>& s, CopyContext& ctx) {
    T* src = s.Get();
    if (!src) {
      d = s;  // keeps the identity of a destroyed target
      return;
    }
    Object* mapped = ctx.Map(static_cast<Object*>(src));
    d = Ref<T>(dynamic_cast<T*>(mapped));
  }
};

// Assets are shared, never deep-copied. Typed by a (possibly abstract) base through the registry.
template <class T>
  requires std::is_base_of_v<Asset, T>
struct FieldTraits<std::shared_ptr<T>> {
  static constexpr const char* kind = "asset";
  static void Save(const std::shared_ptr<T>& v, Json& out, SaveContext& ctx) { out = ctx.AssetToJson(v.get()); }
  static bool Load(std::shared_ptr<T>& v, const Json& in, LoadContext& ctx, std::string& err) {
    v.reset();
    if (in.is_null()) return true;
    std::shared_ptr<Asset> a;
    if (in.is_string()) {
      a = ctx.LoadAsset(in.get<std::string>(), err);
    } else if (in.is_object()) {
      a = ctx.MakeInlineAsset(in, err);
    } else {
      return detail::WrongType(err, "an asset path or an inline asset", in);
    }
    if (!a) return false;
    v = std::dynamic_pointer_cast<T>(a);
    if (!v) v = std::dynamic_pointer_cast<T>(detail::WrappedAsset(*a));
    if (!v) {
      err = std::string("asset is a ") + detail::AssetTypeName(*a) + ", not of the field's type";
      return false;
    }
    return true;
  }
  static void Copy(std::shared_ptr<T>& d, const std::shared_ptr<T>& s, CopyContext&) { d = s; }
};

template <class T>
const FieldOps& OpsOf() {
  using Tr = FieldTraits<T>;
  static const FieldOps ops{
      Tr::kind,
      [](const void* v, Json& out, SaveContext& ctx) { Tr::Save(*static_cast<const T*>(v), out, ctx); },
      [](void* v, const Json& in, LoadContext& ctx, std::string& err) { return Tr::Load(*static_cast<T*>(v), in, ctx, err); },
      [](void* d, const void* s, CopyContext& ctx) { Tr::Copy(*static_cast<T*>(d), *static_cast<const T*>(s), ctx); },
  };
  return ops;
}

template <class T>
void Fields::operator()(const char* name, T& value) {
  Field(name, &value, OpsOf<T>());
}

template <class C>
void Fields::Action(const char* name, void (C::*fn)()) {
  if (!WantsActions()) return;
  OnAction(
      name,
      [fn](Object* self, const Json*) {
        if (auto* c = dynamic_cast<C*>(self)) (c->*fn)();
      },
      false);
}

template <class C, class A>
void Fields::Action(const char* name, void (C::*fn)(A)) {
  if (!WantsActions()) return;
  using V = std::remove_cvref_t<A>;
  OnAction(
      name,
      [fn](Object* self, const Json* arg) {
        auto* c = dynamic_cast<C*>(self);
        if (!c) return;
        V v{};
        if (arg && !arg->is_null()) {
          try {
            v = arg->get<V>();
          } catch (const std::exception&) {
          }
        }
        (c->*fn)(v);
      },
      true);
}

// ---- generic visitors ----------------------------------------------------------------------

// Fills fields from a JSON object; unknown members are an error.
class FieldsLoader : public Fields {
 public:
  FieldsLoader(const Json& in, LoadContext& ctx) : in_(in), ctx_(ctx) {}
  void Field(const char* name, void* value, const FieldOps& ops) override;
  // Call after Describe: checks that every member of the JSON object was a field.
  bool Finish(std::string& err);
  bool Ok() const { return error_.empty(); }
  const std::string& Error() const { return error_; }

 private:
  const Json& in_;
  LoadContext& ctx_;
  std::vector<std::string> used_;
  std::string error_;
};

class FieldsSaver : public Fields {
 public:
  FieldsSaver(Json& out, SaveContext& ctx) : out_(out), ctx_(ctx) {}
  void Field(const char* name, void* value, const FieldOps& ops) override;

 private:
  Json& out_;
  SaveContext& ctx_;
};

struct RecordedField {
  const char* name;
  void* value;
  const FieldOps* ops;
};

class FieldsRecorder : public Fields {
 public:
  void Field(const char* name, void* value, const FieldOps& ops) override { fields.push_back({name, value, &ops}); }
  std::vector<RecordedField> fields;
};

// Copies the recorded fields of a source (same type) into the fields it is run on.
class FieldsCopier : public Fields {
 public:
  FieldsCopier(const std::vector<RecordedField>& src, CopyContext& ctx) : src_(src), ctx_(ctx) {}
  void Field(const char* name, void* value, const FieldOps& ops) override;

 private:
  const std::vector<RecordedField>& src_;
  CopyContext& ctx_;
  std::size_t index_ = 0;
};

struct ActionInfo {
  std::string name;
  ActionFn fn;
  bool takesArg;
};

class ActionCollector : public Fields {
 public:
  void Field(const char*, void*, const FieldOps&) override {}
  bool WantsActions() const override { return true; }
  void OnAction(const char* name, ActionFn fn, bool takesArg) override { actions.push_back({name, std::move(fn), takesArg}); }
  std::vector<ActionInfo> actions;
};

}  // namespace engine
