#pragma once
#include <cstdint>
#include <vector>

#include "engine/scene/component.hpp"

namespace engine {
class SceneObject;
}

namespace park {

// Floor markings grouped into sets, one set shown at a time. At start the stored set is shown
// (after the reopened areas showed theirs, so the last set shown before the quit wins); the set
// shown is stored whenever it changes and at quit.
class RedLinesManager : public engine::Component {
  JP_COMPONENT(RedLinesManager)
 public:
  static constexpr int kExecutionOrder = -65;
  static constexpr const char* kRedLineIdKey = "RedLineID";

  static RedLinesManager* Instance() { return instance.Get(); }

  std::vector<engine::Ref<engine::SceneObject>> _redLines;  // one per set
  std::int32_t RedLineID = 0;

  void Describe(engine::Fields& f) override;
  void OnWake() override;
  void OnStart() override;
  void OnQuit() override;
  void OnDestroyed() override;

  // Shows only set `id`; an id outside the sets changes nothing (warned).
  void SetRedLines(std::int32_t id);
  void Save();

 private:
  std::int32_t storedId_ = 0;
  bool loaded_ = false;
  inline static engine::Ref<RedLinesManager> instance;
};

}  // namespace park
