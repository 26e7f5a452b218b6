#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/signal.hpp"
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
//
// Until it is complete, only the pad the current step points at (_stepPads) takes money, so a
// new player cannot spend the starting money on a pad that leaves the park without income. A
// step restored at a start whose goal the saved park already shows (a station bought, an
// employee hired: the run ended before the step after it was stored) moves on at once.
class Training : public engine::Component {
  JP_COMPONENT(Training)
 public:
  static constexpr const char* kQuestNumberKey = "TrainingQuestNumber";
  static constexpr const char* kCompletedKey = "TrainingCompleted";
  // How far above a pad's part its pad object is looked for.
  static constexpr int kMaxPadDepth = 8;

  static Training* Instance() { return instance.Get(); }

  std::shared_ptr<park::TrainingData> TrainingData;
  std::vector<engine::Ref<engine::SceneObject>> _points;  // one marker per step
  engine::Ref<engine::SceneObject> _trainingPopup;        // the bubble
  engine::Ref<engine::Label> _descriptionText;            // the step's description in it
  // Per step, the pad it asks the player to pay into; empty for a step that points at no pad.
  // Without any, every pad takes money during the tutorial.
  std::vector<engine::Ref<engine::SceneObject>> _stepPads;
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
  // The pad the current step points at, or null.
  engine::SceneObject* StepPad() const;
  // Whether `pad` (a pad or a part of one) may take money now: always once the tutorial is
  // complete, before that only the current step's pad.
  bool PadTakesMoney(const engine::SceneObject& pad) const;
  // Whether the saved park already shows what `step` asks for (steps whose goal leaves a trace
  // in the game record: 0, a station bought; 1, an employee hired).
  static bool GoalMet(int step);

 private:
  void ActivateNextPoint();
  // Shows or hides marker `index`; false (warned once) when there is none.
  bool ShowPoint(int index, bool shown);
  void ShowDescription(int index);
  bool warnedPoints_ = false;
  std::vector<engine::Connection> parkLinks_;
  inline static engine::Ref<Training> instance;
};

}  // namespace park
