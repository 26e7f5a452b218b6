/*
 * Writes each lifecycle callback except the per-frame one, which only counts, to one shared list
 * as label plus event, so tests can compare order across objects.
 */
#pragma once
// Small components shared by engine tests: they record what happened to them.
#include <string>
#include <vector>

#include "engine/engine.hpp"

namespace testing_support {

// Nothing here empties the list, so entries carry over to later tests in the process unless the
// caller clears it.
inline std::vector<std::string>& Journal() {
  static std::vector<std::string> j;
  return j;
}

class Recorder : public engine::Component {
  JP_COMPONENT(Recorder)
 public:
  std::string label = "r";
  int frames = 0;
  engine::Ref<engine::SceneObject> other;
  engine::Ref<Recorder> peer;
  std::vector<int> numbers;
  bool deactivateOnEnable = false;

  void Describe(engine::Fields& f) override {
    f("label", label);
    f("other", other);
    f("peer", peer);
    f("numbers", numbers);
    f("deactivateOnEnable", deactivateOnEnable);
    f.Action("Bump", &Recorder::Bump);
    f.Action("Add", &Recorder::Add);
  }
  // Shares the counter with OnFrame: two frames and one Bump give 102.
  void Bump() { frames += 100; }
  void Add(int n) { frames += n; }
  void OnWake() override { Journal().push_back(label + ".wake"); }
  void OnEnabled() override {
    Journal().push_back(label + ".enabled");
    // Runs after the push, so "r.enabled" precedes anything the deactivation records.
    if (deactivateOnEnable) sceneObject()->SetActive(false);
  }
  void OnStart() override { Journal().push_back(label + ".start"); }
  void OnFrame() override { frames++; }
  void OnDisabled() override { Journal().push_back(label + ".disabled"); }
  void OnDestroyed() override { Journal().push_back(label + ".destroyed"); }
};

}  // namespace testing_support
