#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/scene/component.hpp"

namespace engine {
class Label;
class SceneObject;
}  // namespace engine

namespace park {

class TrainingData;

// The tutorial: one marker shown at a time, one per step; the Part that sees a step's action
// reports it while that step is current, and the next marker shows. After the last step the
// tutorial is complete for good. The step's description shows in the tutorial bubble.
class Training : public engine::Component {
  JP_COMPONENT(Training)
 public:
  static constexpr const char* kQuestNumberKey = "TrainingQuestNumber";
  static constexpr const char* kCompletedKey = "TrainingCompleted";

  static Training* Instance() { return instance.Get(); }

  std::shared_ptr<park::TrainingData> TrainingData;
  std::vector<engine::Ref<engine::SceneObject>> _points;  // one marker per step
  engine::Ref<engine::SceneObject> _trainingPopup;        // the bubble
  engine::Ref<engine::Label> _descriptionText;            // the step's description in it
  std::int32_t questNumber = 0;
  bool Completed = false;

  void Describe(engine::Fields& f) override;
  void OnWake() override;
  void OnStart() override;
  void OnQuit() override;
  void OnDestroyed() override;

  // The current step is done.
  void TrainingComplete();
  // Finishes the whole tutorial at once.
  void CompleteTraining();
  // Writes the step and the completion flag and flushes the store.
  void Save();

  // Number of steps in the asset (0 without one).
  int StepCount() const;

 private:
  void ActivateNextPoint();
  // Shows or hides marker `index`; false (warned once) when there is none.
  bool ShowPoint(int index, bool shown);
  void ShowDescription(int index);
  bool warnedPoints_ = false;
  inline static engine::Ref<Training> instance;
};

}  // namespace park
