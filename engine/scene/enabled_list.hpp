#pragma once
#include <algorithm>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/scene/scene.hpp"

namespace engine {

// The enabled components of one type, kept as they enable and disable, so per-frame code does
// not scan the whole scene for the few canvases or scroll areas there are. Dead entries are
// skipped and dropped; readers get the ones in the current app's scene, in scene order.
template <class T>
class EnabledList {
 public:
  static void Add(T* c) {
    auto& l = List();
    std::erase_if(l, [](const Ref<T>& r) { return !r; });
    Ref<T> self(c);
    if (std::find(l.begin(), l.end(), self) == l.end()) l.push_back(self);
  }
  static void Remove(T* c) {
    Ref<T> self(c);
    std::erase_if(List(), [&](const Ref<T>& r) { return !r || r == self; });
  }
  static std::vector<T*> InScene(const Scene& scene) {
    std::vector<T*> out;
    for (const Ref<T>& r : List())
      if (T* c = r.Get(); c && c->scene() == &scene && c->isActiveAndEnabled()) out.push_back(c);
    std::sort(out.begin(), out.end(), [](T* a, T* b) { return a->SceneOrder() < b->SceneOrder(); });
    return out;
  }

 private:
  static std::vector<Ref<T>>& List() {
    static std::vector<Ref<T>> list;
    return list;
  }
};

}  // namespace engine
