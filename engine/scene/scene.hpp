#pragma once
#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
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
  template <class F>
  void ForEachIn(const std::vector<Component*>& list, F&& f);
  std::unique_ptr<SceneObject> Detach(SceneObject* obj);
  SceneObject* CloneTree(const SceneObject& src, Transform* parent, class MapCopyContext& ctx,
                         std::vector<std::pair<Component*, Component*>>& pairs);
  SceneObject* InstantiateImpl(const SceneObject& templ, Transform* parent, const Vec3* position, const Quat* rotation);

  bool running_;
  int building_ = 0;
  std::vector<std::unique_ptr<SceneObject>> objects_;
  std::vector<std::unique_ptr<SceneObject>> graveyard_;
  std::vector<std::unique_ptr<Component>> componentGraveyard_;
  std::vector<Component*> sorted_;
  // The part of sorted_ whose types fill in each per-frame callback, in the same order.
  std::vector<Component*> physicsStepList_, frameList_, lateFrameList_;
  std::vector<Component*> pending_;
  std::vector<Component*> toStart_;
  struct Delayed {
    Ref<Object> target;
    bool isObject;
    double at;
  };
  std::vector<Delayed> delayed_;
  RoutineScheduler routines_;
  bool needsCompaction_ = false;
};

std::uint64_t NextSceneSeq();

template <class T>
T* Scene::FindObjectOfType(bool includeInactive) const {
  const T* best = nullptr;
  std::uint64_t bestSeq = ~0ull;
  for (auto& o : objects_) {
    if (!o->IsAlive() || (!includeInactive && !o->activeInHierarchy())) continue;
    for (auto& c : o->components())
      if (c->IsAlive())
        if (auto* t = dynamic_cast<T*>(c.get()))
          if (c->SceneOrder() < bestSeq) {
            best = t;
            bestSeq = c->SceneOrder();
          }
  }
  return const_cast<T*>(best);
}

template <class T>
std::vector<T*> Scene::FindObjectsOfType(bool includeInactive) const {
  std::vector<std::pair<std::uint64_t, T*>> found;
  for (auto& o : objects_) {
    if (!o->IsAlive() || (!includeInactive && !o->activeInHierarchy())) continue;
    for (auto& c : o->components())
      if (c->IsAlive())
        if (auto* t = dynamic_cast<T*>(c.get())) found.push_back({c->SceneOrder(), t});
  }
  std::sort(found.begin(), found.end(), [](auto& a, auto& b) { return a.first < b.first; });
  std::vector<T*> out;
  out.reserve(found.size());
  for (auto& f : found) out.push_back(f.second);
  return out;
}

template <class F>
void Scene::ForEachActiveComponent(F&& f) {
  SortComponents();
  ForEachIn(sorted_, f);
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
