#pragma once
#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/routine/routine.hpp"
#include "engine/scene/scene_object.hpp"

namespace engine {

class MapCopyContext;

// Owns every object of one world. A scene that is not running (the template store) holds
// objects that never wake; they are copied into the running scene with Instantiate.
class Scene {
 public:
  explicit Scene(bool running = true);
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  bool running() const { return running_; }

  // A new active object; it wakes at once unless the scene is still being built.
  SceneObject* CreateObject(std::string name, Transform* parent = nullptr);
  // Deep copy of an object tree (from any scene) with its components and field values.
  // References inside the copied tree point into the copy; the others are kept. The root is
  // named "<name>(Clone)". The pose is set before anything of the copy wakes.
  SceneObject* Instantiate(const SceneObject& templ, const Vec3& position, const Quat& rotation,
                           Transform* parent = nullptr);
  // Keeps the template's local pose under `parent` (or in the world).
  SceneObject* Instantiate(const SceneObject& templ, Transform* parent = nullptr);
  // Adds a component to an object of this scene, waking it when the object is active.
  Component* AddComponent(SceneObject& obj, std::unique_ptr<Component> component);

  // Takes effect at once: refs read null, callbacks stop, zones see the exit. Memory is freed at
  // the end of the frame.
  void Destroy(SceneObject* obj);
  void Destroy(Component* component);
  // After `seconds` of game time, whatever happens to the caller meanwhile.
  void Destroy(SceneObject* obj, double seconds);
  void Destroy(Component* component, double seconds);

  SceneObject* Find(std::string_view name, bool includeInactive = false) const;
  SceneObject* FindWithTag(std::string_view tag) const;
  std::vector<SceneObject*> FindAllWithTag(std::string_view tag) const;
  // "Root/Child/Grandchild", active or not.
  SceneObject* FindByPath(std::string_view path) const;
  template <class T>
  T* FindObjectOfType(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> FindObjectsOfType(bool includeInactive = false) const;
  std::vector<SceneObject*> Roots() const;
  std::size_t ObjectCount() const { return objects_.size(); }
  const std::vector<std::unique_ptr<SceneObject>>& Objects() const { return objects_; }

  RoutineScheduler& routines() { return routines_; }

  // One T shared by the objects of this scene's content, made on first use. It is dropped when
  // the scene is cleared (a reload included) or destroyed, after its objects are destroyed, so
  // nothing of one loaded scene reaches the next.
  template <class T>
  T& Service();
  // Null until something made it.
  template <class T>
  T* FindService() const;

  // ---- driven by the app's frame -----------------------------------------------------------
  // Suspends waking while a file is being built; EndBuild wakes everything in order.
  void BeginBuild() { building_++; }
  void EndBuild();
  bool building() const { return building_ > 0; }
  void RunStarts();
  void CallPhysicsStep();
  void CallFrame();
  void CallLateFrame();
  void CallFocus(bool focused);
  void CallQuit();
  // Components active and enabled, in execution order then scene order.
  template <class F>
  void ForEachActiveComponent(F&& f);
  void ProcessDelayedDestroys();
  void FreeDestroyed();
  // Destroys every object (but those kept on load when `keepSurvivors`).
  void Clear(bool keepSurvivors);

  // Game time of this scene, for delayed destroys (set by the app each frame).
  double time = 0;
  std::string sourcePath;

 private:
  friend class SceneObject;
  friend class Component;
  void Register(SceneObject* obj);
  void RegisterComponent(Component* c);
  void Wake(SceneObject& root);
  void ActivationChanged(SceneObject& root, bool becameActive);
  void ComponentBecameActive(Component& c);
  void ComponentBecameInactive(Component& c);
  void DestroyNow(SceneObject* obj);
  void DestroyComponentNow(Component* c, bool fromObject);
  void SortComponents();
  // Every live component but transforms, in execution order then scene order.
  std::vector<Component*> ComponentsInOrder() const;
  template <class F>
  void ForEachIn(const std::vector<Component*>& list, F&& f);
  std::unique_ptr<SceneObject> Detach(SceneObject* obj);
  SceneObject* CloneTree(const SceneObject& src, Transform* parent, class MapCopyContext& ctx,
                         std::vector<std::pair<Component*, Component*>>& pairs);
  SceneObject* InstantiateImpl(const SceneObject& templ, Transform* parent, const Vec3* position, const Quat* rotation);
  void AddToBucket(Component* c);
  void RemoveFromBucket(Component* c);
  // Calls `f(T*)` for every live component that converts to T, on a live object that is active
  // unless `includeInactive`; in no particular order.
  template <class T, class F>
  void ForEachOfType(bool includeInactive, F&& f) const;

  bool running_;
  int building_ = 0;
  std::vector<std::unique_ptr<SceneObject>> objects_;
  std::vector<std::unique_ptr<SceneObject>> graveyard_;
  std::vector<std::unique_ptr<Component>> componentGraveyard_;
  // The components whose types fill in each per-frame callback, in execution order then scene
  // order. The rest are put in order only when asked (focus, quit): most of a park's thousands
  // of components take no per-frame callback.
  std::vector<Component*> physicsStepList_, frameList_, lateFrameList_;
  std::vector<Component*> pending_;
  std::vector<Component*> toStart_;
  struct Delayed {
    Ref<Object> target;
    bool isObject;
    double at;
  };
  std::vector<Delayed> delayed_;
  // Live components by their exact type: a search for one kind among the thousands of a park
  // looks at that kind's lists only. Lists are never removed, so a list's number stays valid.
  std::vector<std::vector<Component*>> buckets_;
  std::unordered_map<std::type_index, int> bucketOfType_;
  // By searched type (see SearchSlot), per list: 1 when its type converts to the searched one,
  // 0 when not, -1 while unknown (the list has been empty whenever it was asked).
  mutable std::vector<std::vector<signed char>> bucketMatches_;
  RoutineScheduler routines_;
  bool needsCompaction_ = false;
  // By ServiceSlot.
  std::vector<std::shared_ptr<void>> services_;
};

std::uint64_t NextSceneSeq();

namespace detail {
// Small numbers handed out in order, one series per `Series`.
template <class Series>
int NextSlot() {
  static std::atomic<int> next{0};
  return next++;
}
// One number per `T` in the series `Series`.
template <class Series, class T>
int SlotOf() {
  static const int slot = NextSlot<Series>();
  return slot;
}
struct SearchSlots;
struct ServiceSlots;
}  // namespace detail

// A small number of its own for every type searched by FindObjectsOfType.
template <class T>
int SearchSlot() {
  return detail::SlotOf<detail::SearchSlots, T>();
}

// A small number of its own for every type of scene service.
template <class T>
int ServiceSlot() {
  return detail::SlotOf<detail::ServiceSlots, T>();
}

template <class T>
T& Scene::Service() {
  const auto slot = static_cast<std::size_t>(ServiceSlot<T>());
  if (services_.size() <= slot) services_.resize(slot + 1);
  if (!services_[slot]) services_[slot] = std::make_shared<T>();
  return *static_cast<T*>(services_[slot].get());
}

template <class T>
T* Scene::FindService() const {
  const auto slot = static_cast<std::size_t>(ServiceSlot<T>());
  return slot < services_.size() ? static_cast<T*>(services_[slot].get()) : nullptr;
}

template <class T, class F>
void Scene::ForEachOfType(bool includeInactive, F&& f) const {
  const auto slot = static_cast<std::size_t>(SearchSlot<T>());
  if (bucketMatches_.size() <= slot) bucketMatches_.resize(slot + 1);
  std::vector<signed char>& matches = bucketMatches_[slot];
  if (matches.size() < buckets_.size()) matches.resize(buckets_.size(), -1);
  for (std::size_t b = 0; b < buckets_.size(); ++b) {
    const std::vector<Component*>& members = buckets_[b];
    if (matches[b] == 0 || members.empty()) continue;
    // Whether a cast succeeds depends on the exact type alone: one member answers for all.
    if (matches[b] < 0) matches[b] = dynamic_cast<T*>(members.front()) != nullptr;
    if (matches[b] == 0) continue;
    for (Component* c : members) {
      const SceneObject* o = c->sceneObject();
      if (!c->IsAlive() || !o || !o->IsAlive() || (!includeInactive && !o->activeInHierarchy())) continue;
      f(dynamic_cast<T*>(c));
    }
  }
}

template <class T>
T* Scene::FindObjectOfType(bool includeInactive) const {
  T* best = nullptr;
  std::uint64_t bestSeq = ~0ull;
  ForEachOfType<T>(includeInactive, [&](T* t) {
    const std::uint64_t seq = static_cast<const Component*>(t)->SceneOrder();
    if (seq < bestSeq) {
      best = t;
      bestSeq = seq;
    }
  });
  return best;
}

template <class T>
std::vector<T*> Scene::FindObjectsOfType(bool includeInactive) const {
  std::vector<std::pair<std::uint64_t, T*>> found;
  ForEachOfType<T>(includeInactive, [&](T* t) { found.push_back({static_cast<const Component*>(t)->SceneOrder(), t}); });
  std::sort(found.begin(), found.end(), [](auto& a, auto& b) { return a.first < b.first; });
  std::vector<T*> out;
  out.reserve(found.size());
  for (auto& f : found) out.push_back(f.second);
  return out;
}

template <class F>
void Scene::ForEachActiveComponent(F&& f) {
  SortComponents();
  ForEachIn(ComponentsInOrder(), f);
}

template <class F>
void Scene::ForEachIn(const std::vector<Component*>& list, F&& f) {
  std::size_t n = list.size();
  for (std::size_t i = 0; i < n; ++i) {
    Component* c = list[i];
    if (c->IsAlive() && c->enabledState_ && c->started_) f(*c);
  }
}

}  // namespace engine
