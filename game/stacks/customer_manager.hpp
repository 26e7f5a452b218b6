#pragma once
#include <vector>

#include "engine/scene/component.hpp"

namespace engine {
class SceneObject;
}

namespace park {

// The scene-wide list of visitor model templates; each new visitor takes the next one.
class CustomerManager : public engine::Component {
  JP_COMPONENT(CustomerManager)
 public:
  // Set when the object is created.
  static engine::Ref<CustomerManager> Instance;

  std::vector<engine::Ref<engine::SceneObject>> _customerPrefabs;
  int _prefabVariantNumber = 0;

  void Describe(engine::Fields& f) override;
  void OnWake() override;

  int PrefabVariantNumber() const { return _prefabVariantNumber; }
  // Stores v when v < (templates - 1), else 0: the rotation runs 0 .. N-2, so the last template
  // of the list is never handed out.
  void PrefabVariantNumber(int v);
};

}  // namespace park
