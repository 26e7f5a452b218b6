#pragma once
// The process-wide publish and subscribe hub: a key, an optional payload, and the handlers
// registered for that key. Handlers are methods bound to an object; the pair of object and method
// is the listener's identity, so a component removes its listener by naming the same method
// again.
#include <any>
#include <array>
#include <cstring>
#include <string>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "engine/core/object.hpp"
#include "game/core/event_key.hpp"
#include "game/core/singleton.hpp"

namespace park {

// Base of payloads that are their own key (the payload-type table).
class EventParams {
 public:
  virtual ~EventParams() = default;
};

class EventDispatcher : public Singleton<EventDispatcher> {
 public:
  // ---- integer keys (EventKey and plain numbers share one table) ---------------------------
  template <class Obj, class C>
  void AddListener(EventKey key, Obj* target, void (C::*method)(const std::any&), bool showDebugLog = false) {
    AddListener(static_cast<int>(key), target, method, showDebugLog);
  }
  template <class Obj, class C>
  void AddListener(EventKey key, Obj* target, void (C::*method)(), bool showDebugLog = false) {
    AddListener(static_cast<int>(key), target, method, showDebugLog);
  }
  template <class Obj, class C>
  void RemoveListener(EventKey key, Obj* target, void (C::*method)(const std::any&), bool showDebugLog = false) {
    RemoveListener(static_cast<int>(key), target, method, showDebugLog);
  }
  template <class Obj, class C>
  void RemoveListener(EventKey key, Obj* target, void (C::*method)(), bool showDebugLog = false) {
    RemoveListener(static_cast<int>(key), target, method, showDebugLog);
  }
  void RemoveListener(EventKey key) { RemoveListener(static_cast<int>(key)); }
  // Never logs.
  void Dispatch(EventKey key, const std::any& value = {}) { ints_.Dispatch(static_cast<int>(key), &value); }

  template <class Obj, class C>
  void AddListener(int key, Obj* target, void (C::*method)(const std::any&), bool /*showDebugLog*/ = false) {
    ints_.Add(key, MakeEntry<&CallWithAny<C>>(target, method));
  }
  template <class Obj, class C>
  void AddListener(int key, Obj* target, void (C::*method)(), bool /*showDebugLog*/ = false) {
    ints_.Add(key, MakeEntry<&CallWithoutArg<C>>(target, method));
  }
  template <class Obj, class C>
  void RemoveListener(int key, Obj* target, void (C::*method)(const std::any&), bool /*showDebugLog*/ = false) {
    ints_.Remove(key, MakeId(target, method));
  }
  template <class Obj, class C>
  void RemoveListener(int key, Obj* target, void (C::*method)(), bool /*showDebugLog*/ = false) {
    ints_.Remove(key, MakeId(target, method));
  }
  void RemoveListener(int key) { ints_.RemoveKey(key); }
  void Dispatch(int key, const std::any& value, bool showDebugLog);

  // ---- string keys -------------------------------------------------------------------------
  template <class Obj, class C>
  void AddListener(const std::string& key, Obj* target, void (C::*method)(const std::any&), bool /*showDebugLog*/ = false) {
    strings_.Add(key, MakeEntry<&CallWithAny<C>>(target, method));
  }
  template <class Obj, class C>
  void AddListener(const std::string& key, Obj* target, void (C::*method)(), bool /*showDebugLog*/ = false) {
    strings_.Add(key, MakeEntry<&CallWithoutArg<C>>(target, method));
  }
  template <class Obj, class C>
  void RemoveListener(const std::string& key, Obj* target, void (C::*method)(const std::any&), bool /*showDebugLog*/ = false) {
    strings_.Remove(key, MakeId(target, method));
  }
  template <class Obj, class C>
  void RemoveListener(const std::string& key, Obj* target, void (C::*method)(), bool /*showDebugLog*/ = false) {
    strings_.Remove(key, MakeId(target, method));
  }
  void RemoveListener(const std::string& key) { strings_.RemoveKey(key); }
  void Dispatch(const std::string& key, const std::any& value, bool showDebugLog);

  // ---- payload-type keys: the payload's own type is the key ---------------------------------
  template <class Obj, class C, class P>
    requires std::is_base_of_v<EventParams, P>
  void AddListener(Obj* target, void (C::*method)(const P&)) {
    types_.Add(std::type_index(typeid(P)), MakeEntry<&CallWithParams<C, P>>(target, method));
  }
  template <class Obj, class C, class P>
    requires std::is_base_of_v<EventParams, P>
  void RemoveListener(Obj* target, void (C::*method)(const P&)) {
    types_.Remove(std::type_index(typeid(P)), MakeId(target, method));
  }
  void Dispatch(const EventParams& eventParams) { types_.Dispatch(std::type_index(typeid(eventParams)), &eventParams); }

  // Listeners that would be called now: not removed, and their object not destroyed.
  std::size_t ListenerCount(EventKey key) const { return ints_.Count(static_cast<int>(key)); }
  std::size_t ListenerCount(int key) const { return ints_.Count(key); }
  std::size_t ListenerCount(const std::string& key) const { return strings_.Count(key); }

 private:
  static constexpr std::size_t kMethodBytes = 2 * sizeof(void*);
  using MethodBytes = std::array<unsigned char, kMethodBytes>;
  using Thunk = void (*)(void* object, const MethodBytes& method, const void* payload);

  struct ListenerId {
    const void* object = nullptr;
    std::type_index methodType = std::type_index(typeid(void));
    MethodBytes method{};
    bool operator==(const ListenerId&) const = default;
  };

  struct Entry {
    ListenerId id;
    engine::Ref<engine::Object> owner;  // set for engine objects: a destroyed one is skipped
    bool tracked = false;
    void* object = nullptr;
    Thunk thunk = nullptr;
    bool removed = false;
  };

  template <class M>
  static MethodBytes BytesOf(M method) {
    static_assert(sizeof(M) <= kMethodBytes, "member function pointer larger than expected");
    MethodBytes b{};
    std::memcpy(b.data(), &method, sizeof(M));
    return b;
  }
  template <class M>
  static M MethodOf(const MethodBytes& b) {
    M m;
    std::memcpy(&m, b.data(), sizeof(M));
    return m;
  }

  template <class Obj, class M>
  static ListenerId MakeId(Obj* target, M method) {
    ListenerId id;
    if constexpr (std::is_polymorphic_v<Obj>) id.object = dynamic_cast<const void*>(target);
    else id.object = target;
    id.methodType = std::type_index(typeid(M));
    id.method = BytesOf(method);
    return id;
  }

  template <Thunk thunk, class Obj, class C, class M>
  static Entry MakeEntryImpl(Obj* target, M method) {
    static_assert(std::is_base_of_v<C, Obj>, "the method must belong to the target's class");
    Entry e;
    e.id = MakeId(target, method);
    e.object = static_cast<C*>(target);
    e.thunk = thunk;
    if constexpr (std::is_base_of_v<engine::Object, Obj>) {
      e.owner = engine::Ref<engine::Object>(static_cast<engine::Object*>(target));
      e.tracked = true;
    }
    return e;
  }
  template <Thunk thunk, class Obj, class C>
  static Entry MakeEntry(Obj* target, void (C::*method)(const std::any&)) {
    return MakeEntryImpl<thunk, Obj, C>(target, method);
  }
  template <Thunk thunk, class Obj, class C>
  static Entry MakeEntry(Obj* target, void (C::*method)()) {
    return MakeEntryImpl<thunk, Obj, C>(target, method);
  }
  template <Thunk thunk, class Obj, class C, class P>
  static Entry MakeEntry(Obj* target, void (C::*method)(const P&)) {
    return MakeEntryImpl<thunk, Obj, C>(target, method);
  }

  template <class C>
  static void CallWithAny(void* object, const MethodBytes& m, const void* payload) {
    auto fn = MethodOf<void (C::*)(const std::any&)>(m);
    (static_cast<C*>(object)->*fn)(*static_cast<const std::any*>(payload));
  }
  template <class C>
  static void CallWithoutArg(void* object, const MethodBytes& m, const void*) {
    auto fn = MethodOf<void (C::*)()>(m);
    (static_cast<C*>(object)->*fn)();
  }
  template <class C, class P>
  static void CallWithParams(void* object, const MethodBytes& m, const void* payload) {
    auto fn = MethodOf<void (C::*)(const P&)>(m);
    (static_cast<C*>(object)->*fn)(*static_cast<const P*>(static_cast<const EventParams*>(payload)));
  }

  // One key family. While a key is being dispatched its list only grows at the end and removals
  // are marks, so a handler may add or remove listeners freely: removals apply at once, additions
  // from the next dispatch.
  template <class Key>
  class Table {
   public:
    void Add(const Key& key, Entry entry);
    void Remove(const Key& key, const ListenerId& id);
    void RemoveKey(const Key& key);
    // False when the key has no listener list.
    bool Dispatch(const Key& key, const void* payload);
    std::size_t Count(const Key& key) const;

   private:
    struct List {
      std::vector<Entry> entries;
      int depth = 0;  // dispatches of this key in progress
      bool dirty = false;
      bool dropped = false;  // RemoveKey during a dispatch
    };
    void Finish(const Key& key, List& list);
    std::unordered_map<Key, List> lists_;
  };

  Table<int> ints_;
  Table<std::string> strings_;
  Table<std::type_index> types_;
};

// The text of a payload for logs: numbers, booleans, strings and amounts as text, others by type.
std::string PayloadText(const std::any& value);

}  // namespace park
