#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/component.hpp"
#include "engine/scene/transform.hpp"

namespace engine {

class SceneObject;
void SetHierarchyActive(SceneObject* obj, bool parentActive);
// Gives the tree `obj` belongs to a new TreeVersion.
void MarkTreeChanged(const SceneObject& obj);

class SceneObject final : public Object {
 public:
  explicit SceneObject(std::string objectName = "Object");
  ~SceneObject() override;

  std::string name;
  std::string tag = "Untagged";
  int layer = 0;
  // Survives scene reloads.
  bool keepOnLoad = false;

  Transform& transform() { return *transform_; }
  const Transform& transform() const { return *transform_; }
  Scene* scene() const { return scene_; }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool value);
  bool CompareTag(const std::string& t) const { return tag == t; }

  template <class T>
  T* AddComponent();
  Component* AddComponent(std::unique_ptr<Component> component);

  template <class T>
  T* GetComponent() const;
  template <class T>
  std::vector<T*> GetComponents() const;
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
  template <class T>
  T* GetComponentInParent() const;

  Component* GetComponentByName(const std::string& typeName) const;
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  // "Parent/Child/Self".
  std::string Path() const;
  // A number that changes whenever an object of this object's tree (everything under its
  // topmost parent) appears or goes, is activated or deactivated, moves to another parent or
  // place among its siblings, or gains or loses a component: while it stays the same, a list
  // gathered by walking that tree's objects and components still holds. Two trees never share
  // a number.
  std::uint64_t TreeVersion() const;
  // A number that changes whenever this object gains or loses a component, or one of them joins
  // a scene (which settles the callbacks it takes): while it stays the same, a list gathered from
  // this object's components still holds. Two objects never share a number.
  std::uint64_t ComponentsVersion() const { return componentsVersion_; }

 private:
  friend class Scene;
  friend class Component;
  friend class Transform;
  friend void SetHierarchyActive(SceneObject* obj, bool parentActive);
  friend void MarkTreeChanged(const SceneObject& obj);
  void RefreshActive(bool parentActive, std::vector<SceneObject*>& changed);
  void ParentChanged();
  void ApplyActivity();
  void ComponentsChanged();
  std::vector<std::unique_ptr<Component>> components_;
  Transform* transform_ = nullptr;
  Scene* scene_ = nullptr;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  std::uint64_t seq_ = 0;
  std::size_t index_ = 0;  // position in the scene's object list
  mutable std::uint64_t treeVersion_ = 0;  // kept on the topmost object of a tree
  std::uint64_t componentsVersion_ = 0;
};

template <class T>
T* SceneObject::AddComponent() {
  return static_cast<T*>(AddComponent(std::make_unique<T>()));
}

template <class T>
T* SceneObject::GetComponent() const {
  for (auto& c : components_)
    if (c->IsAlive())
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
  return nullptr;
}

template <class T>
std::vector<T*> SceneObject::GetComponents() const {
  std::vector<T*> out;
  for (auto& c : components_)
    if (c->IsAlive())
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
  return out;
}

template <class T>
T* SceneObject::GetComponentInChildren(bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy_) return nullptr;
  if (auto* t = GetComponent<T>()) return t;
  for (Transform* child : transform_->children()) {
    if (auto* t = child->sceneObject()->GetComponentInChildren<T>(includeInactive)) return t;
  }
  return nullptr;
}

template <class T>
std::vector<T*> SceneObject::GetComponentsInChildren(bool includeInactive) const {
  std::vector<T*> out;
  if (!includeInactive && !activeInHierarchy_) return out;
  for (T* t : GetComponents<T>()) out.push_back(t);
  for (Transform* child : transform_->children()) {
    auto sub = child->sceneObject()->GetComponentsInChildren<T>(includeInactive);
    out.insert(out.end(), sub.begin(), sub.end());
  }
  return out;
}

template <class T>
T* SceneObject::GetComponentInParent() const {
  for (const Transform* t = transform_; t; t = t->parent())
    if (auto* c = t->sceneObject()->GetComponent<T>()) return c;
  return nullptr;
}

template <class T>
T* Component::GetComponent() const {
  return object_ ? object_->GetComponent<T>() : nullptr;
}

template <class T>
T* Component::KeptComponent(Ref<T>& kept) const {
  if (T* t = kept.Get()) return t;
  T* t = GetComponent<T>();
  kept = Ref<T>(t);
  return t;
}

}  // namespace engine
