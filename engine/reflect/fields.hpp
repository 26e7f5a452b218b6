#pragma once
// Reflection: every component, asset and plain record describes its fields once in
// `Describe(Fields&)`. That one description drives loading from JSON, Instantiate's deep copy,
// event wiring and debug dumps.
#include <concepts>
#include <cstdint>
#include <deque>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/core/object.hpp"
#include "engine/reflect/json_fwd.hpp"

namespace engine {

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

// The traits below only name Json; what reads or builds a value lives in fields.cpp, so that a
// component's header does not pull the JSON library into every file that includes it.
namespace detail {
// Asset is only declared here.
std::shared_ptr<Asset> WrappedAsset(const Asset& a);
const char* AssetTypeName(const Asset& a);
bool WrongType(std::string& err, const char* want, const Json& got);
bool IsNull(const Json& in);
void SaveNull(Json& out);
void SaveInteger(std::int64_t v, Json& out);
void SaveUnsigned(std::uint64_t v, Json& out);
// An integer token, or a whole finite floating-point number, within [min, max].
bool LoadInteger(const Json& in, std::int64_t min, std::int64_t max, std::int64_t& out, std::string& err);
bool LoadUnsigned(const Json& in, std::uint64_t max, std::uint64_t& out, std::string& err);
void SaveNumber(double v, Json& out);
bool LoadNumber(const Json& in, float& out, std::string& err);
bool LoadNumber(const Json& in, double& out, std::string& err);
void SaveFloats(const float* v, int n, Json& out);
bool LoadFloats(float* out, int n, const Json& in, std::string& err);
}  // namespace detail

template <>
struct FieldTraits<bool> {
  static constexpr const char* kind = "bool";
  static void Save(const bool& v, Json& out, SaveContext&);
  static bool Load(bool& v, const Json& in, LoadContext&, std::string& err);
  static void Copy(bool& d, const bool& s, CopyContext&) { d = s; }
};

template <class T>
  requires(std::is_integral_v<T> && !std::is_same_v<T, bool>)
struct FieldTraits<T> {
  static constexpr const char* kind = "integer";
  static void Save(const T& v, Json& out, SaveContext&) {
    if constexpr (std::is_signed_v<T>) detail::SaveInteger(v, out);
    else detail::SaveUnsigned(v, out);
  }
  static bool Load(T& v, const Json& in, LoadContext&, std::string& err) {
    if constexpr (std::is_signed_v<T>) {
      std::int64_t x = 0;
      if (!detail::LoadInteger(in, std::numeric_limits<T>::min(), std::numeric_limits<T>::max(), x, err)) return false;
      v = static_cast<T>(x);
    } else {
      std::uint64_t x = 0;
      if (!detail::LoadUnsigned(in, std::numeric_limits<T>::max(), x, err)) return false;
      v = static_cast<T>(x);
    }
    return true;
  }
  static void Copy(T& d, const T& s, CopyContext&) { d = s; }
};

template <class T>
  requires std::is_floating_point_v<T>
struct FieldTraits<T> {
  static constexpr const char* kind = "number";
  static void Save(const T& v, Json& out, SaveContext&) { detail::SaveNumber(v, out); }
  static bool Load(T& v, const Json& in, LoadContext&, std::string& err) { return detail::LoadNumber(in, v, err); }
  static void Copy(T& d, const T& s, CopyContext&) { d = s; }
};

template <class T>
  requires std::is_enum_v<T>
struct FieldTraits<T> {
  static constexpr const char* kind = "enum";
  using U = std::underlying_type_t<T>;
  static void Save(const T& v, Json& out, SaveContext&) { detail::SaveInteger(static_cast<std::int64_t>(v), out); }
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
  static void Save(const std::string& v, Json& out, SaveContext&);
  static bool Load(std::string& v, const Json& in, LoadContext&, std::string& err);
  static void Copy(std::string& d, const std::string& s, CopyContext&) { d = s; }
};

template <int N>
struct VecTraitsBase {
  static constexpr const char* kind = "vector";
  template <class V>
  static void Save(const V& v, Json& out, SaveContext&) {
    float f[N];
    for (int i = 0; i < N; ++i) f[i] = v[i];
    detail::SaveFloats(f, N, out);
  }
  template <class V>
  static bool Load(V& v, const Json& in, LoadContext&, std::string& err) {
    float f[N];
    if (!detail::LoadFloats(f, N, in, err)) return false;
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
  static void Save(const Quat& q, Json& out, SaveContext&);
  static bool Load(Quat& q, const Json& in, LoadContext&, std::string& err);
  static void Copy(Quat& d, const Quat& s, CopyContext&) { d = s; }
};

// Colours: [r, g, b] or [r, g, b, a] in 0..1, or "#rrggbb" / "#rrggbbaa".
template <>
struct FieldTraits<Color> {
  static constexpr const char* kind = "colour";
  static void Save(const Color& c, Json& out, SaveContext&);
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

namespace detail {
// A list seen through its element kind: `at` gives the address of element i, `reset` empties
// the list and makes n default elements.
struct ListAccess {
  std::size_t (*size)(const void* list);
  const void* (*at)(const void* list, std::size_t i);
  void* (*mutableAt)(void* list, std::size_t i);
  void (*reset)(void* list, std::size_t n);
  const FieldOps& element;
};
void SaveList(const void* list, const ListAccess& access, Json& out, SaveContext& ctx);
bool LoadList(void* list, const ListAccess& access, const Json& in, LoadContext& ctx, std::string& err);
}  // namespace detail

// Any indexable list: vectors, and deques where elements must keep their address on append.
template <class List, class T>
struct ListFieldTraits {
  static constexpr const char* kind = "list";
  static const detail::ListAccess& Access() {
    static const detail::ListAccess access{
        [](const void* l) { return static_cast<const List*>(l)->size(); },
        [](const void* l, std::size_t i) -> const void* { return &(*static_cast<const List*>(l))[i]; },
        [](void* l, std::size_t i) -> void* { return &(*static_cast<List*>(l))[i]; },
        [](void* l, std::size_t n) {
          auto& v = *static_cast<List*>(l);
          v.clear();
          v.resize(n);
        },
        OpsOf<T>(),
    };
    return access;
  }
  static void Save(const List& v, Json& out, SaveContext& ctx) { detail::SaveList(&v, Access(), out, ctx); }
  static bool Load(List& v, const Json& in, LoadContext& ctx, std::string& err) {
    return detail::LoadList(&v, Access(), in, ctx, err);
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
void SaveRef(const Object* target, Json& out, SaveContext& ctx);
void SaveAsset(const Asset* asset, Json& out, SaveContext& ctx);
// A path or an inline asset; true with `out` null when `in` is null.
bool LoadAsset(const Json& in, LoadContext& ctx, std::shared_ptr<Asset>& out, std::string& err);
// The constant argument content gave an action, as the action's parameter type; `v` keeps its
// value when the argument is not of that kind. Defined for bool, the integer types, float,
// double and std::string.
template <class V>
void ReadActionArg(const Json& arg, V& v);
}  // namespace detail

template <class T>
struct FieldTraits<Ref<T>> {
  static constexpr const char* kind = "reference";
  static void Save(const Ref<T>& v, Json& out, SaveContext& ctx) { detail::SaveRef(v.Get(), out, ctx); }
  static bool Load(Ref<T>& v, const Json& in, LoadContext& ctx, std::string& err) {
    v.Reset();
    if (detail::IsNull(in)) return true;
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
  static void Save(const std::shared_ptr<T>& v, Json& out, SaveContext& ctx) { detail::SaveAsset(v.get(), out, ctx); }
  static bool Load(std::shared_ptr<T>& v, const Json& in, LoadContext& ctx, std::string& err) {
    v.reset();
    std::shared_ptr<Asset> a;
    if (!detail::LoadAsset(in, ctx, a, err)) return false;
    if (!a) return true;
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
        if (arg && !detail::IsNull(*arg)) detail::ReadActionArg(*arg, v);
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
