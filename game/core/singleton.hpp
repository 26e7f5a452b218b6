#pragma once
// One globally reachable instance per class. The variants differ only in what happens when no
// instance is held: make one in code, find it in the scene, make an empty object for it, or copy
// it from a template.
#include <memory>
#include <string>

#include "engine/app/app.hpp"
#include "engine/content/resources.hpp"
#include "engine/core/log.hpp"
#include "engine/scene/scene.hpp"

namespace park {

// A plain object, made on first use and kept for the whole process.
template <class T>
class Singleton {
 public:
  virtual ~Singleton() = default;

  static T& Instance() {
    if (!instance) {
      instance = std::make_unique<T>();
      instance->Initialize();
    }
    return *instance;
  }

  virtual void Initialize() {
    if (!initialized) initialized = true;
  }

 protected:
  bool initialized = false;

 private:
  inline static std::unique_ptr<T> instance;
};

// A scene component. The first one of the class to wake becomes the instance; a later one
// destroys its own object without running OnAwake.
template <class T>
class SingletonMono : public engine::Component {
 public:
  void OnWake() final {
    KeepAcrossLoads();
    T* self = static_cast<T*>(this);
    if (!instance) {
      instance = self;
    } else if (instance.Get() != self) {
      engine::Log::Warning(std::string("[MonoSingleton] Class ") + T::StaticTypeName + " is initialized multiple times");
      if (engine::Scene* s = scene()) s->Destroy(sceneObject());
      return;
    }
    OnAwake();
  }

  void OnDestroyed() final {
    // Only the held instance releases the slot: a duplicate that removed itself leaves it alone.
    if (instance.LifeHandle() == LifeHandle()) instance.Reset();
    OnDestroy();
  }

  virtual void PreLoad() {}

 protected:
  // Runs at the end of the wake rule, for the instance only.
  virtual void OnAwake() = 0;
  // Runs when this component is destroyed, after the instance slot was updated.
  virtual void OnDestroy() {}
  // The ...Alive variants keep their object across scene loads.
  virtual void KeepAcrossLoads() {}

  inline static engine::Ref<T> instance;
};

namespace detail {
inline void MarkKeptOnLoad(engine::Component& c, const char* typeName) {
  engine::SceneObject* obj = c.sceneObject();
  if (!obj) return;
  obj->keepOnLoad = true;
  if (obj->transform().parent())
    engine::Log::Warning(std::string("[Singleton] ") + typeName + " on '" + obj->Path() +
                         "' is not on a root object: it goes with its parent when a scene loads");
}
}  // namespace detail

// Must be placed in the scene; a missing one is a set-up error.
template <class T>
class SingletonBind : public SingletonMono<T> {
 public:
  static T* Instance() {
    auto& held = SingletonMono<T>::instance;
    if (!held) {
      T* found = engine::App::Current().scene().template FindObjectOfType<T>();
      if (!found) {
        engine::Log::Error(std::string("[Singleton] Class ") + T::StaticTypeName + " must be added to scene before run!");
        return nullptr;
      }
      held = found;
    }
    return held.Get();
  }
};

template <class T>
class SingletonBindAlive : public SingletonBind<T> {
 protected:
  void KeepAcrossLoads() override { detail::MarkKeptOnLoad(*this, T::StaticTypeName); }
};

// Found in the scene, or made on an empty object named after the class.
template <class T>
class SingletonFree : public SingletonMono<T> {
 public:
  static T* Instance() {
    auto& held = SingletonMono<T>::instance;
    if (!held) {
      engine::Scene& scene = engine::App::Current().scene();
      T* found = scene.template FindObjectOfType<T>();
      if (!found) {
        engine::Log::Warning(std::string("[Singleton] Class ") + T::StaticTypeName + " not found! Create empty instance");
        found = scene.CreateObject(T::StaticTypeName)->template AddComponent<T>();
      }
      held = found;
    }
    return held.Get();
  }
};

template <class T>
class SingletonFreeAlive : public SingletonFree<T> {
 protected:
  void KeepAcrossLoads() override { detail::MarkKeptOnLoad(*this, T::StaticTypeName); }
};

// Copied from the template content/Prefabs/<Class>/<Class>.json.
template <class T>
class SingletonResources : public SingletonMono<T> {
 public:
  static std::string PrefabPath() { return std::string("Prefabs/") + T::StaticTypeName + "/" + T::StaticTypeName; }

  static T* Instance() {
    auto& held = SingletonMono<T>::instance;
    if (!held) {
      const std::string path = PrefabPath() + ".json";
      T* made = nullptr;
      if (engine::SceneObject* templ = engine::Resources::LoadTemplate(path)) {
        engine::SceneObject* copy = engine::App::Current().scene().Instantiate(*templ);
        if (copy) made = copy->template GetComponent<T>();
      }
      if (!made) {
        engine::Log::Error(std::string("[") + T::StaticTypeName + "] Wrong resources path: " + path + "!");
        return nullptr;
      }
      held = made;
    }
    return held.Get();
  }
};

template <class T>
class SingletonResourcesAlive : public SingletonResources<T> {
 protected:
  void KeepAcrossLoads() override { detail::MarkKeptOnLoad(*this, T::StaticTypeName); }
};

}  // namespace park
