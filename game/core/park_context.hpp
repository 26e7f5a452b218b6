#pragma once
// What the stations, pads, piles and visitors tell the park's later systems (the tutorial, the
// park statistics, the areas, the daily quests, the sounds), as typed signals. One context
// belongs to each loaded park scene and dies with it. A receiving system connects when it comes
// up and its handle disconnects it when it goes away. A signal nobody receives means the system
// is not in this park: the sender behaves as if it were absent (a missing tutorial counts as
// completed), and where the park should have had it, that is logged once per context.
#include <cstdint>
#include <memory>
#include <set>
#include <string>

#include "engine/core/math.hpp"
#include "engine/core/signal.hpp"

namespace engine {
class Component;
class Scene;
class SceneObject;
class SoundClip;
}  // namespace engine

namespace park {

class ParkContext {
 public:
  // ---- tutorial ------------------------------------------------------------------------------
  // Whether the tutorial is over for good.
  engine::Signal<bool()> trainingCompleted;
  // The tutorial's current step.
  engine::Signal<int()> trainingQuestNumber;
  // Completes the tutorial's current step.
  engine::Signal<void()> trainingComplete;
  // Whether a pad may take money now (before the tutorial is complete, only the pad it points at).
  engine::Signal<bool(const engine::SceneObject& pad)> trainingLetsPay;

  // ---- park statistics -----------------------------------------------------------------------
  // Raises (positive) or lowers (negative) the park revenue per minute.
  engine::Signal<void(double delta)> parkRevenueChanged;
  // Raises StateManager.VisitorsCount by `count`.
  engine::Signal<void(int count)> visitorsCount;

  // ---- daily quests --------------------------------------------------------------------------
  // Raises DailyQuestsManager.ServedVisitors by `count`.
  engine::Signal<void(int count)> servedVisitors;
  // A station's new level, before its record is saved.
  engine::Signal<void(std::int32_t newLevel)> levelRaised;

  // ---- park areas ----------------------------------------------------------------------------
  // A pad's first purchase: opens the area the pad's object carries, if it carries one.
  engine::Signal<void(engine::SceneObject& pad)> openLocation;

  // ---- sounds --------------------------------------------------------------------------------
  engine::Signal<void(const engine::Vec3& position)> playGetObject;
  engine::Signal<void(const engine::Vec3& position)> playGetMoneySound;
  engine::Signal<void(const engine::Vec3& position)> playUpgrade;
  // An item taken in, at a machine.
  engine::Signal<void(const engine::Vec3& position)> playMachineGet;
  // An effect clip and its volume.
  engine::Signal<void(const std::shared_ptr<engine::SoundClip>& clip, float volume)> playSFXClip;

  // The context of the scene `component` lives in; null for a component outside any scene.
  static ParkContext* Of(const engine::Component& component);
  static ParkContext& Of(engine::Scene& scene);
  // For code that holds no scene object (the saved records): the current app's scene's
  // context; null without an app.
  static ParkContext* Current();

  // The tutorial as the stations see it: completed when there is none.
  bool TrainingCompleted();
  // -1 when there is no tutorial.
  int TrainingQuestNumber();
  bool TrainingLetsPay(const engine::SceneObject& pad);
  void TrainingComplete();
  void ParkRevenueChanged(double delta);
  void OpenLocation(engine::SceneObject& pad);
  // Reports `count` served visitors to the daily quests and the park statistics.
  void Served(int count);
  void LevelRaised(std::int32_t newLevel);
  void PlayGetObject(const engine::Vec3& position);
  void PlayGetMoneySound(const engine::Vec3& position);
  void PlayUpgrade(const engine::Vec3& position);
  void PlayMachineGet(const engine::Vec3& position);
  void PlaySFXClip(const std::shared_ptr<engine::SoundClip>& clip, float volume);

 private:
  // A receiver the park should have had: logged once per message, the report skipped.
  void Missing(const std::string& message);
  std::set<std::string> reported_;
};

}  // namespace park
