/*
 * Keeps the objects of a world and carries their components from creation to freeing. Adding an
 * object or component registers it: it gets a sequence number, a place in a bucket of its exact
 * type, and a wait in pending_ until the next sort merges it into the per-frame lists. Waking runs
 * OnWake, then OnEnabled, then queues OnStart for RunStarts, and is held back while building_ is
 * above zero. Destroying takes effect in two steps: things are marked dead and told at once, while
 * their memory sits in graveyards until FreeDestroyed. That delay lets raw pointers gathered
 * before a round of callbacks stay readable during it.
 */
#include "engine/scene/scene.hpp"

#include <algorithm>
#include <atomic>
#include <unordered_map>

#include "engine/core/log.hpp"
#include "engine/reflect/registry.hpp"

namespace engine {

// One counter serves all scenes and both objects and components, so a lower number means
// registered earlier. The first value handed out is 1.
std::uint64_t NextSceneSeq() {
  static std::uint64_t seq = 0;
  return ++seq;
}

namespace {
// Stamps come from one global counter rather than one per tree, so a newly marked tree gets a
// number no other tree was given.
std::uint64_t g_treeVersions = 0;
std::uint64_t g_componentsVersions = 0;

const SceneObject& TopOf(const SceneObject& obj) {
  const Transform* t = &obj.transform();
  while (t->parent()) t = t->parent();
  return *t->sceneObject();
}
}  // namespace

// Only the topmost object holds the tree's version, so a change deep down is one climb and one
// write. TreeVersion climbs the same way to read it.
void MarkTreeChanged(const SceneObject& obj) { TopOf(obj).treeVersion_ = ++g_treeVersions; }

std::uint64_t SceneObject::TreeVersion() const { return TopOf(*this).treeVersion_; }

void SceneObject::ComponentsChanged() { componentsVersion_ = ++g_componentsVersions; }

namespace {
// Compares execution order first and scene order second: order -10 runs before order 0, and two
// components of order 0 run by scene order. The merges in SortComponents depend on their lists
// being sorted by this same rule.
bool ComponentLess(const Component* a, const Component* b) {
  if (a->ExecutionOrder() != b->ExecutionOrder()) return a->ExecutionOrder() < b->ExecutionOrder();
  return a->SceneOrder() < b->SceneOrder();
}

void CollectSubtree(SceneObject* obj, std::vector<SceneObject*>& out);
}  // namespace

// Sets the flags of a whole subtree without callbacks. Unlike RefreshActive it never stops early,
// because the flags of a fresh copy have not been worked out yet. InstantiateImpl runs the
// callbacks afterwards through ActivationChanged.
void SetHierarchyActive(SceneObject* obj, bool parentActive) {
  MarkTreeChanged(*obj);
  obj->activeInHierarchy_ = obj->activeSelf_ && parentActive;
  for (Transform* c : obj->transform().children()) SetHierarchyActive(c->sceneObject(), obj->activeInHierarchy_);
}

namespace {
// Lists a parent before its children.
void CollectSubtree(SceneObject* obj, std::vector<SceneObject*>& out) {
  out.push_back(obj);
  for (Transform* c : obj->transform().children()) CollectSubtree(c->sceneObject(), out);
}
}  // namespace

// ---- Component -------------------------------------------------------------------------------

Scene* Component::scene() const { return object_ ? object_->scene() : nullptr; }

// Keeps a pointer to the object's own activity flag, so the component sees later changes without
// being told. The object must therefore stay at the same address while the component is attached.
void Component::AttachTo(SceneObject& object) {
  object_ = &object;
  transform_ = object.transform_;
  objectActive_ = &object.activeInHierarchy_;
}

// The flag is stored even when no callback can run now, as in a build or on an inactive object.
// ComponentBecameActive reads it when the object wakes, so nothing is lost.
void Component::SetEnabled(bool value) {
  if (enabled_ == value) return;
  enabled_ = value;
  Scene* s = scene();
  if (!s || !s->running() || s->building() || !IsAlive() || !object_->activeInHierarchy()) return;
  if (value) s->ComponentBecameActive(*this);
  else s->ComponentBecameInactive(*this);
}

// Needs a live component on an active object; otherwise it logs a warning and returns a default
// id. Only the object's activity is tested, so a disabled component may still start a routine.
RoutineId Component::StartRoutine(Routine routine) {
  Scene* s = scene();
  if (!s || !IsAlive()) {
    Log::Warning(std::string("StartRoutine on ") + TypeName() + " that is not in a scene: ignored");
    return {};
  }
  if (!object_->activeInHierarchy()) {
    Log::Warning(std::string("StartRoutine on inactive ") + TypeName() + " of '" + object_->name + "': ignored");
    return {};
  }
  return s->routines().Start(this, std::move(routine));
}

void Component::StopRoutine(RoutineId id) {
  if (Scene* s = scene()) s->routines().Stop(id);
}

void Component::StopAllRoutines() {
  if (Scene* s = scene()) s->routines().StopAll(this);
}

// ---- SceneObject -----------------------------------------------------------------------------

SceneObject::SceneObject(std::string objectName) : name(std::move(objectName)) {
  auto t = std::make_unique<Transform>();
  // Set before AttachTo, which copies the object's transform_ into the component; the Transform
  // thus ends up pointing to itself.
  transform_ = t.get();
  t->AttachTo(*this);
  components_.push_back(std::move(t));
  ComponentsChanged();
}

SceneObject::~SceneObject() = default;

// Returns null for null. In a scene the work goes to Scene::AddComponent, which also registers and
// may wake the component; outside one it is only stored.
Component* SceneObject::AddComponent(std::unique_ptr<Component> component) {
  if (!component) return nullptr;
  if (scene_) return scene_->AddComponent(*this, std::move(component));
  component->AttachTo(*this);
  components_.push_back(std::move(component));
  MarkTreeChanged(*this);
  ComponentsChanged();
  return components_.back().get();
}

// Compares with the component's own type name, so the name of a base type finds nothing. With
// several matches the first live one in the list wins.
Component* SceneObject::GetComponentByName(const std::string& typeName) const {
  for (auto& c : components_)
    if (c->IsAlive() && typeName == c->TypeName()) return c.get();
  return nullptr;
}

std::string SceneObject::Path() const {
  std::string p = name;
  for (const Transform* t = transform_->parent(); t; t = t->parent()) p = t->sceneObject()->name + "/" + p;
  return p;
}

// Stops at an object whose state stays the same, since its children depend on it and cannot change
// either. For example, when a parent is switched off, a child that was already off by itself ends
// the descent there.
void SceneObject::RefreshActive(bool parentActive, std::vector<SceneObject*>& changed) {
  bool now = activeSelf_ && parentActive;
  if (now == activeInHierarchy_) return;
  activeInHierarchy_ = now;
  MarkTreeChanged(*this);
  changed.push_back(this);
  for (Transform* c : transform_->children()) c->sceneObject()->RefreshActive(now, changed);
}

void SceneObject::ApplyActivity() {
  bool parentActive = !transform_->parent() || transform_->parent()->sceneObject()->activeInHierarchy();
  std::vector<SceneObject*> changed;
  // Taken before RefreshActive overwrites the flag. A non-empty changed list means this object
  // itself flipped, so !before is its new state.
  bool before = activeInHierarchy_;
  RefreshActive(parentActive, changed);
  if (changed.empty() || !scene_ || !IsAlive()) return;
  scene_->ActivationChanged(*this, !before);
  (void)changed;
}

void SceneObject::SetActive(bool value) {
  if (activeSelf_ == value) return;
  activeSelf_ = value;
  ApplyActivity();
}

// The new parent may be active where the old one was not, so the state is worked out again just as
// after SetActive.
void SceneObject::ParentChanged() { ApplyActivity(); }

// ---- Scene -----------------------------------------------------------------------------------

Scene::Scene(bool running) : running_(running) {}

// Routines stop first so none resumes during teardown. Clear then moves the objects to the
// graveyard, and FreeDestroyed releases them while the scene's members still exist.
Scene::~Scene() {
  routines_.StopEverything();
  Clear(false);
  FreeDestroyed();
}

void Scene::Register(SceneObject* obj) {
  obj->scene_ = this;
  obj->seq_ = NextSceneSeq();
  for (auto& c : obj->components_) RegisterComponent(c.get());
}

// A bucket_ of -1 means in no bucket, which makes a second call harmless. The slot is remembered
// so that removal needs no search.
void Scene::AddToBucket(Component* c) {
  if (c->bucket_ >= 0) return;
  auto [it, added] = bucketOfType_.try_emplace(std::type_index(typeid(*c)), static_cast<int>(buckets_.size()));
  if (added) buckets_.emplace_back();
  std::vector<Component*>& bucket = buckets_[static_cast<std::size_t>(it->second)];
  c->bucket_ = it->second;
  c->bucketSlot_ = bucket.size();
  bucket.push_back(c);
}

void Scene::RemoveFromBucket(Component* c) {
  if (c->bucket_ < 0) return;
  std::vector<Component*>& bucket = buckets_[static_cast<std::size_t>(c->bucket_)];
  Component* last = bucket.back();
  // The last member fills the gap: removing A from A, B, C leaves C, B with C's slot now 0.
  // Buckets are therefore not in scene order, and readers that need an order sort. When c is
  // itself the last, the same lines just drop it.
  bucket[c->bucketSlot_] = last;
  last->bucketSlot_ = c->bucketSlot_;
  bucket.pop_back();
  c->bucket_ = -1;
}

// Execution order and callback mask are read once here, and SortComponents picks the lists from
// that stored mask.
void Scene::RegisterComponent(Component* c) {
  AddToBucket(c);
  c->seq_ = NextSceneSeq();
  c->order_ = TypeRegistry::ExecutionOrder(c->TypeName());
  c->callbacks_ = c->Callbacks();
  if (c->object_) c->object_->ComponentsChanged();
  if (dynamic_cast<Transform*>(c)) return;  // transforms take no callbacks
  pending_.push_back(c);
}

SceneObject* Scene::CreateObject(std::string name, Transform* parent) {
  auto obj = std::make_unique<SceneObject>(std::move(name));
  SceneObject* raw = obj.get();
  MarkTreeChanged(*raw);
  // index_ must equal the object's slot in objects_; Detach refuses to remove an object for which
  // it does not.
  raw->index_ = objects_.size();
  objects_.push_back(std::move(obj));
  Register(raw);
  if (parent) {
    raw->transform_->SetParent(parent, false);
  }
  return raw;
}

// Expects a non-null component. Should it destroy itself while waking, the returned pointer still
// refers to valid memory until FreeDestroyed.
Component* Scene::AddComponent(SceneObject& obj, std::unique_ptr<Component> component) {
  Component* c = component.get();
  c->AttachTo(obj);
  obj.components_.push_back(std::move(component));
  MarkTreeChanged(obj);
  obj.ComponentsChanged();
  // An object that belongs to no scene or to another one only gets the component stored, without
  // registration or waking.
  if (obj.scene_ == this) {
    RegisterComponent(c);
    if (running_ && !building() && obj.activeInHierarchy()) ComponentBecameActive(*c);
  }
  return c;
}

// OnWake comes once in a component's life, OnEnabled at each switch to enabled, and OnStart once,
// later, from RunStarts. A disabled component on an active object gets OnWake only;
// SetEnabled(true) then brings OnEnabled and the start queue. Each flag is set before its callback
// so a nested call does not repeat it, and life and activity are checked again after, as the
// callback may have ended either.
void Scene::ComponentBecameActive(Component& c) {
  if (!running_ || !c.IsAlive()) return;
  SceneObject* obj = c.object_;
  if (!c.woke_) {
    c.woke_ = true;
    c.OnWake();
    if (!c.IsAlive() || !obj->activeInHierarchy()) return;
  }
  if (c.enabled_ && !c.enabledState_) {
    c.enabledState_ = true;
    c.OnEnabled();
    if (!c.IsAlive()) return;
  }
  if (c.enabledState_ && !c.started_ && !c.inStartQueue_) {
    c.inStartQueue_ = true;
    toStart_.push_back(&c);
  }
}

// OnDisabled runs only after a matching OnEnabled. A component still waiting for OnStart stays in
// toStart_, where RunStarts passes over it.
void Scene::ComponentBecameInactive(Component& c) {
  if (c.enabledState_) {
    c.enabledState_ = false;
    c.OnDisabled();
  }
}

void Scene::ActivationChanged(SceneObject& root, bool becameActive) {
  if (!running_ || building()) return;
  std::vector<SceneObject*> objs;
  // Expects the flags of the subtree to be up to date already; it only turns them into callbacks.
  CollectSubtree(&root, objs);
  if (becameActive) {
    std::vector<Component*> comps;
    for (SceneObject* o : objs)
      if (o->activeInHierarchy())
        for (auto& c : o->components_)
          if (c->IsAlive() && c.get() != o->transform_) comps.push_back(c.get());
    // Sorted over the whole subtree, so a child's component with a lower execution order wakes
    // before its parent's.
    std::stable_sort(comps.begin(), comps.end(), ComponentLess);
    Ref<SceneObject> rootRef(&root);
    for (Component* c : comps) {
      // A component may deactivate or destroy objects while waking: re-check each time.
      if (!rootRef || !c->IsAlive() || !c->object_->activeInHierarchy()) continue;
      ComponentBecameActive(*c);
    }
  } else {
    for (SceneObject* o : objs) {
      // An OnDisabled earlier in this loop may have switched the object on again; its components
      // are then left alone.
      if (o->activeInHierarchy()) continue;
      // Walked by index because a callback may add a component and make the vector reallocate.
      for (std::size_t i = 0; i < o->components_.size(); ++i) {
        Component* c = o->components_[i].get();
        if (!c->IsAlive() || c == o->transform_) continue;
        routines_.StopAll(c);
        ComponentBecameInactive(*c);
      }
    }
  }
}

// Builds nest: going from 2 to 1 wakes nothing, and only the outermost end does. Components that
// already woke are left out, so a later build in the same scene does not handle them again.
void Scene::EndBuild() {
  if (building_ > 0) building_--;
  if (building_ > 0 || !running_) return;
  std::vector<Component*> comps;
  for (auto& o : objects_)
    if (o->IsAlive() && o->activeInHierarchy())
      for (auto& c : o->components_)
        if (c->IsAlive() && !c->woke_ && c.get() != o->transform_) comps.push_back(c.get());
  std::stable_sort(comps.begin(), comps.end(), ComponentLess);
  for (Component* c : comps) {
    if (!c->IsAlive() || !c->object_->activeInHierarchy()) continue;
    ComponentBecameActive(*c);
  }
}

// An OnStart may enable further components; they land in the emptied toStart_ and start in the
// next pass of the same call. After 64 passes the rest wait for the next call, so components that
// keep creating others cannot hang the frame.
void Scene::RunStarts() {
  for (int guard = 0; guard < 64 && !toStart_.empty(); ++guard) {
    std::vector<Component*> batch;
    batch.swap(toStart_);
    std::stable_sort(batch.begin(), batch.end(), ComponentLess);
    for (Component* c : batch) {
      // Cleared before the checks, so a component disabled ahead of its start can be queued again
      // when it is next enabled.
      c->inStartQueue_ = false;
      if (!c->IsAlive() || !c->enabledState_ || c->started_) continue;
      c->started_ = true;
      c->OnStart();
    }
  }
}

// Sorts only the newcomers and merges them into lists that are already in order: with orders 0 and
// 5 listed, a new 3 gives 0, 3, 5. A component that fills in several callbacks goes into several
// lists.
void Scene::SortComponents() {
  if (pending_.empty()) return;
  std::vector<Component*> add;
  add.swap(pending_);
  add.erase(std::remove_if(add.begin(), add.end(), [](Component* c) { return !c->IsAlive(); }), add.end());
  std::stable_sort(add.begin(), add.end(), ComponentLess);
  auto merge = [&add](std::vector<Component*>& list, unsigned callback) {
    std::size_t mid = list.size();
    for (Component* c : add)
      if (c->callbacks_ & callback) list.push_back(c);
    std::inplace_merge(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(mid), list.end(), ComponentLess);
  };
  merge(physicsStepList_, kCallsPhysicsStep);
  merge(frameList_, kCallsFrame);
  merge(lateFrameList_, kCallsLateFrame);
}

// Sorting comes before the walk. Components added by the callbacks wait in pending_, so the list
// does not change under the loop and they are first considered in a later pass.
void Scene::CallPhysicsStep() {
  SortComponents();
  ForEachIn(physicsStepList_, [](Component& c) { c.OnPhysicsStep(); });
}
void Scene::CallFrame() {
  SortComponents();
  ForEachIn(frameList_, [](Component& c) { c.OnFrame(); });
}
void Scene::CallLateFrame() {
  SortComponents();
  ForEachIn(lateFrameList_, [](Component& c) { c.OnLateFrame(); });
}
std::vector<Component*> Scene::ComponentsInOrder() const {
  std::vector<Component*> out;
  for (const std::vector<Component*>& bucket : buckets_) {
    if (bucket.empty()) continue;
    // A bucket holds a single exact type, so its first member tells whether the whole bucket is
    // transforms.
    const Component& first = *bucket.front();
    if (typeid(first) == typeid(Transform)) continue;  // transforms take no callbacks
    for (Component* c : bucket)
      if (c->IsAlive()) out.push_back(c);
  }
  std::sort(out.begin(), out.end(), ComponentLess);
  return out;
}

// Life and state are tested again for each component, since an earlier OnFocus may have changed
// them. Unlike the per-frame calls, this also reaches components whose OnStart has not run.
void Scene::CallFocus(bool focused) {
  for (Component* c : ComponentsInOrder())
    if (c->IsAlive() && c->enabledState_) c->OnFocus(focused);
}
void Scene::CallQuit() {
  for (Component* c : ComponentsInOrder())
    if (c->IsAlive() && c->enabledState_) c->OnQuit();
}

// ---- destruction -----------------------------------------------------------------------------

void Scene::Destroy(SceneObject* obj) {
  if (!obj || !obj->IsAlive()) return;
  if (obj->scene_ != this) {
    Log::Warning("Destroy: object '" + obj->name + "' belongs to another scene");
    return;
  }
  DestroyNow(obj);
}

void Scene::Destroy(Component* c) {
  if (!c || !c->IsAlive()) return;
  // An object relies on its transform_ for its place in the tree, so the Transform goes only
  // together with its object.
  if (dynamic_cast<Transform*>(c)) {
    Log::Error("Destroy: a Transform cannot be destroyed on its own; destroy its object");
    return;
  }
  DestroyComponentNow(c, false);
}

void Scene::Destroy(SceneObject* obj, double seconds) {
  if (!obj) return;
  if (seconds <= 0) return Destroy(obj);
  // With time at 10, a delay of 2.5 falls due at 12.5. The entry holds a Ref, so a target
  // destroyed sooner is simply skipped.
  delayed_.push_back({Ref<Object>(obj), true, time + seconds});
}

void Scene::Destroy(Component* c, double seconds) {
  if (!c) return;
  if (seconds <= 0) return Destroy(c);
  delayed_.push_back({Ref<Object>(c), false, time + seconds});
}

// OnDisabled runs while the component still counts as alive, OnDestroyed after it is marked dead
// and only if it had woken. With fromObject the component stays in its object's list and is freed
// with it; otherwise it moves to its own graveyard.
void Scene::DestroyComponentNow(Component* c, bool fromObject) {
  if (!c->IsAlive()) return;
  routines_.StopAll(c);
  if (running_) ComponentBecameInactive(*c);
  // OnDisabled may have destroyed this very component, in which case the nested call has finished
  // the work.
  if (!c->IsAlive()) return;
  c->MarkDestroyed();
  if (c->object_) {
    MarkTreeChanged(*c->object_);
    c->object_->ComponentsChanged();
  }
  RemoveFromBucket(c);
  if (c->woke_ && running_) c->OnDestroyed();
  if (fromObject) return;
  SceneObject* obj = c->object_;
  auto& list = obj->components_;
  for (auto it = list.begin(); it != list.end(); ++it)
    if (it->get() == c) {
      componentGraveyard_.push_back(std::move(*it));
      list.erase(it);
      obj->ComponentsChanged();
      break;
    }
  needsCompaction_ = true;
}

void Scene::DestroyNow(SceneObject* obj) {
  std::vector<SceneObject*> objs;
  CollectSubtree(obj, objs);
  // Refs to the objects read null from here on; components stay alive for their callbacks.
  std::vector<Ref<SceneObject>> refs(objs.begin(), objs.end());
  // Done while the subtree is still linked, so the stamp reaches the top of the tree that is
  // losing it.
  MarkTreeChanged(*obj);
  // All objects are marked before any component is told, so a callback sees the whole subtree as
  // dead and a nested Destroy on one of them returns at once.
  for (SceneObject* o : objs) o->MarkDestroyed();
  for (SceneObject* o : objs) {
    for (std::size_t i = 0; i < o->components_.size(); ++i) {
      Component* c = o->components_[i].get();
      if (c == o->transform_) continue;
      DestroyComponentNow(c, true);
    }
    o->transform_->MarkDestroyed();
    RemoveFromBucket(o->transform_);
  }
  // Unlink from the parent and move the subtree to the graveyard.
  if (Transform* p = obj->transform_->parent_) {
    // Only the link above the subtree is cut; the links inside it stay until the memory is freed.
    auto& c = p->children_;
    c.erase(std::remove(c.begin(), c.end(), obj->transform_), c.end());
    obj->transform_->parent_ = nullptr;
    ++Transform::parentChanges_;
    obj->transform_->ForgetKeptWorldPose();
  }
  for (SceneObject* o : objs) {
    auto owned = Detach(o);
    if (owned) graveyard_.push_back(std::move(owned));
  }
  needsCompaction_ = true;
}

// Removes without shifting: taking slot 1 of four moves the object from slot 3 there and sets its
// index_ to 1. This is why objects_ is not in creation order and lookups compare seq_. Returns
// null for an object no longer at its slot.
std::unique_ptr<SceneObject> Scene::Detach(SceneObject* obj) {
  std::size_t i = obj->index_;
  if (i >= objects_.size() || objects_[i].get() != obj) return nullptr;
  std::unique_ptr<SceneObject> owned = std::move(objects_[i]);
  if (i + 1 != objects_.size()) {
    objects_[i] = std::move(objects_.back());
    objects_[i]->index_ = i;
  }
  objects_.pop_back();
  return owned;
}

void Scene::ProcessDelayedDestroys() {
  if (delayed_.empty()) return;
  std::vector<Delayed> due;
  for (auto it = delayed_.begin(); it != delayed_.end();) {
    // The small margin absorbs rounding: a delay of 0.2 set at time 0.1 gives 0.30000000000000004,
    // which still counts as due at time 0.3.
    if (time >= it->at - 1e-9) {
      due.push_back(*it);
      it = delayed_.erase(it);
    } else {
      ++it;
    }
  }
  // Due entries were copied out first because the callbacks may add new delayed destroys and
  // change delayed_. One entry may also destroy the target of another, hence the null check.
  for (auto& d : due) {
    Object* o = d.target.Get();
    if (!o) continue;
    if (d.isObject) Destroy(static_cast<SceneObject*>(o));
    else Destroy(static_cast<Component*>(o));
  }
}

// Call this between callback passes, never from within one: ForEachIn walks these lists with a
// size taken at its start. Dead pointers leave the lists first, as the test for them reads the
// component itself.
void Scene::FreeDestroyed() {
  if (!needsCompaction_) return;
  auto dead = [](Component* c) { return !c->IsAlive(); };
  for (auto* list : {&physicsStepList_, &frameList_, &lateFrameList_})
    list->erase(std::remove_if(list->begin(), list->end(), dead), list->end());
  pending_.erase(std::remove_if(pending_.begin(), pending_.end(), dead), pending_.end());
  toStart_.erase(std::remove_if(toStart_.begin(), toStart_.end(), dead), toStart_.end());
  // Freeing may run destructors that destroy more; swap out first.
  std::vector<std::unique_ptr<SceneObject>> objs;
  objs.swap(graveyard_);
  std::vector<std::unique_ptr<Component>> comps;
  comps.swap(componentGraveyard_);
  // Reset before the memory is released, so a destructor that destroys more sets it again and the
  // next call picks that up.
  needsCompaction_ = false;
  objs.clear();
  comps.clear();
}

// Destroys root by root in creation order. Only keepOnLoad on a root counts: its whole subtree
// survives with it, while a marked child goes with its unmarked root. Services are dropped in
// either case.
void Scene::Clear(bool keepSurvivors) {
  std::vector<SceneObject*> roots;
  for (auto& o : objects_)
    if (o->IsAlive() && !o->transform_->parent_ && !(keepSurvivors && o->keepOnLoad)) roots.push_back(o.get());
  std::sort(roots.begin(), roots.end(), [](SceneObject* a, SceneObject* b) { return a->seq_ < b->seq_; });
  // Callbacks from one root may destroy another, so each is held by a Ref and checked before its
  // turn.
  std::vector<Ref<SceneObject>> refs(roots.begin(), roots.end());
  for (auto& r : refs)
    if (r) DestroyNow(r.Get());
  // A survivor's timed destroy stays due.
  if (keepSurvivors) std::erase_if(delayed_, [](const Delayed& d) { return !d.target.Get(); });
  else delayed_.clear();
  // Moved out first: a service's destructor that reaches the scene finds none.
  std::vector<std::shared_ptr<void>> services;
  services.swap(services_);
}

// ---- lookup ----------------------------------------------------------------------------------

SceneObject* Scene::Find(std::string_view name, bool includeInactive) const {
  // Among several matches the one registered first wins, whatever its place in objects_.
  SceneObject* best = nullptr;
  for (auto& o : objects_)
    if (o->IsAlive() && o->name == name && (includeInactive || o->activeInHierarchy()))
      if (!best || o->seq_ < best->seq_) best = o.get();
  return best;
}

SceneObject* Scene::FindWithTag(std::string_view tag) const {
  SceneObject* best = nullptr;
  for (auto& o : objects_)
    if (o->IsAlive() && o->activeInHierarchy() && o->tag == tag)
      if (!best || o->seq_ < best->seq_) best = o.get();
  return best;
}

std::vector<SceneObject*> Scene::FindAllWithTag(std::string_view tag) const {
  std::vector<SceneObject*> out;
  for (auto& o : objects_)
    if (o->IsAlive() && o->activeInHierarchy() && o->tag == tag) out.push_back(o.get());
  std::sort(out.begin(), out.end(), [](SceneObject* a, SceneObject* b) { return a->seq_ < b->seq_; });
  return out;
}

std::vector<SceneObject*> Scene::Roots() const {
  std::vector<SceneObject*> out;
  for (auto& o : objects_)
    if (o->IsAlive() && !o->transform_->parent_) out.push_back(o.get());
  std::sort(out.begin(), out.end(), [](SceneObject* a, SceneObject* b) { return a->seq_ < b->seq_; });
  return out;
}

// "/Map/Gate/Door" loses its leading slash, "Map" selects the root and "Gate/Door" is searched
// below it. If several roots share the name, the next is tried when the rest is not found under
// one.
SceneObject* Scene::FindByPath(std::string_view path) const {
  if (!path.empty() && path.front() == '/') path.remove_prefix(1);
  auto slash = path.find('/');
  std::string_view first = path.substr(0, slash);
  for (SceneObject* r : Roots()) {
    if (r->name != first) continue;
    if (slash == std::string_view::npos) return r;
    if (Transform* t = r->transform().Find(path.substr(slash + 1))) return t->sceneObject();
  }
  return nullptr;
}

// ---- instantiate -----------------------------------------------------------------------------

class MapCopyContext : public CopyContext {
 public:
  // Filled by CloneTree with the objects, transforms and components of the source. An entry that
  // is absent means the reference leads outside the copied tree, and Map returns it unchanged.
  std::unordered_map<Object*, Object*> map;
  Object* Map(Object* source) override {
    auto it = map.find(source);
    return it == map.end() ? source : it->second;
  }
};

// Builds the structure only: objects, links, poses and empty components. Field values wait for
// InstantiateImpl, which uses the recorded pairs. Dead components and children are left out.
SceneObject* Scene::CloneTree(const SceneObject& src, Transform* parent, MapCopyContext& ctx,
                             std::vector<std::pair<Component*, Component*>>& pairs) {
  auto obj = std::make_unique<SceneObject>(src.name);
  SceneObject* d = obj.get();
  d->index_ = objects_.size();
  objects_.push_back(std::move(obj));
  d->tag = src.tag;
  d->layer = src.layer;
  d->activeSelf_ = src.activeSelf_;
  d->scene_ = this;
  d->seq_ = NextSceneSeq();
  ctx.map[const_cast<SceneObject*>(&src)] = d;
  const Transform& st = *src.transform_;
  Transform& dt = *d->transform_;
  dt.localPosition_ = st.localPosition_;
  dt.localRotation_ = st.localRotation_;
  dt.localScale_ = st.localScale_;
  dt.seq_ = NextSceneSeq();
  AddToBucket(&dt);
  ctx.map[const_cast<Transform*>(&st)] = &dt;
  if (parent) {
    // The link is written directly, with no activity update; SetHierarchyActive settles the flags
    // once the tree is complete.
    dt.parent_ = parent;
    parent->children_.push_back(&dt);
  }
  MarkTreeChanged(*d);
  for (auto& sc : src.components_) {
    // The new object's constructor has already made its Transform, whose values were copied above.
    if (sc.get() == src.transform_ || !sc->IsAlive()) continue;
    std::unique_ptr<Component> dc = sc->NewInstance();
    dc->AttachTo(*d);
    dc->enabled_ = sc->enabled_;
    Component* raw = dc.get();
    d->components_.push_back(std::move(dc));
    d->ComponentsChanged();
    RegisterComponent(raw);
    ctx.map[sc.get()] = raw;
    pairs.push_back({sc.get(), raw});
  }
  for (Transform* child : st.children_)
    if (child->sceneObject()->IsAlive()) CloneTree(*child->sceneObject(), &dt, ctx, pairs);
  return d;
}

SceneObject* Scene::InstantiateImpl(const SceneObject& templ, Transform* parent, const Vec3* position,
                                    const Quat* rotation) {
  if (!templ.IsAlive()) {
    Log::Error("Instantiate: the template was destroyed");
    return nullptr;
  }
  // Holds back waking until fields, pose and activity of the copy are all set.
  building_++;
  MapCopyContext ctx;
  std::vector<std::pair<Component*, Component*>> pairs;
  // Cloned without the parent, so when that parent lies inside the template the walk does not meet
  // the copy it is making.
  SceneObject* root = CloneTree(templ, nullptr, ctx, pairs);
  root->name = templ.name + "(Clone)";
  // A second pass, because a field may refer to an object cloned later than its owner; by now the
  // map is complete. Describe runs twice: on the source to record the values, on the copy to write
  // them with references mapped.
  for (auto& [src, dst] : pairs) {
    FieldsRecorder rec;
    src->Describe(rec);
    FieldsCopier copier(rec.fields, ctx);
    dst->Describe(copier);
  }
  Transform& rt = *root->transform_;
  if (parent) rt.SetParent(parent, false);
  if (position) rt.SetPositionQuiet(*position);
  if (rotation) rt.SetRotation(*rotation);
  bool parentActive = !parent || parent->sceneObject()->activeInHierarchy();
  SetHierarchyActive(root, parentActive);
  building_--;
  // Inside an outer build this is skipped, and the outermost EndBuild wakes the copy.
  if (running_ && !building() && root->activeInHierarchy()) ActivationChanged(*root, true);
  return root;
}

SceneObject* Scene::Instantiate(const SceneObject& templ, const Vec3& position, const Quat& rotation, Transform* parent) {
  return InstantiateImpl(templ, parent, &position, &rotation);
}

SceneObject* Scene::Instantiate(const SceneObject& templ, Transform* parent) {
  // Null for both leaves the local pose that CloneTree copied.
  return InstantiateImpl(templ, parent, nullptr, nullptr);
}

}  // namespace engine
