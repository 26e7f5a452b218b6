#pragma once
// What the stations, money effects and pads report to the park's later systems: the tutorial,
// the park statistics, the park areas and the sound catalogue. Each of those systems fills its
// entries when it comes up and clears them when it goes away; an empty entry means the system is
// not in this park, and the caller then behaves as if it were absent (a tutorial that is absent
// counts as completed).
#include <functional>
#include <set>
#include <string>

#include "engine/core/log.hpp"
#include "engine/core/math.hpp"

namespace engine {
class SceneObject;
}

namespace park {

struct ParkLinks {
  // ---- tutorial ------------------------------------------------------------------------------
  // Whether the tutorial is over for good.
  inline static std::function<bool()> trainingCompleted;
  // The tutorial's current step.
  inline static std::function<int()> trainingQuestNumber;
  // Completes the tutorial's current step.
  inline static std::function<void()> trainingComplete;
  // Whether a pad may take money now (before the tutorial is complete, only the pad it points at).
  inline static std::function<bool(const engine::SceneObject& pad)> trainingLetsPay;

  // ---- park statistics -----------------------------------------------------------------------
  // Raises (positive) or lowers (negative) the park revenue per minute.
  inline static std::function<void(double delta)> parkRevenueChanged;

  // ---- park areas ----------------------------------------------------------------------------
  // A pad's first purchase: opens the area the pad's object carries, if it carries one.
  inline static std::function<void(engine::SceneObject& pad)> openLocation;

  // ---- sounds --------------------------------------------------------------------------------
  inline static std::function<void(const engine::Vec3& position)> playGetObject;
  inline static std::function<void(const engine::Vec3& position)> playGetMoneySound;
  inline static std::function<void(const engine::Vec3& position)> playUpgrade;

  // The tutorial as the stations see it: completed when there is none.
  static bool TrainingCompleted() { return trainingCompleted ? trainingCompleted() : Missing("Training", true); }
  // -1 when there is no tutorial.
  static int TrainingQuestNumber() { return trainingQuestNumber ? trainingQuestNumber() : (Missing("Training"), -1); }
  static bool TrainingLetsPay(const engine::SceneObject& pad) {
    return !trainingLetsPay || trainingLetsPay(pad);
  }
  static void TrainingComplete() {
    if (trainingComplete) trainingComplete();
    else Missing("Training");
  }
  static void ParkRevenueChanged(double delta) {
    if (parkRevenueChanged) parkRevenueChanged(delta);
    else Missing("StateManager");
  }
  static void OpenLocation(engine::SceneObject& pad) {
    if (openLocation) openLocation(pad);
  }
  // A system the park should have had: logged once per system, the call skipped.
  static bool Missing(const char* system, bool result = false) {
    static std::set<std::string> reported;
    if (reported.insert(system).second)
      engine::Log::Warning(std::string("[ParkLinks] No ") + system + " in this park: its reports are skipped");
    return result;
  }
  static void PlayGetObject(const engine::Vec3& p) {
    if (playGetObject) playGetObject(p);
  }
  static void PlayGetMoneySound(const engine::Vec3& p) {
    if (playGetMoneySound) playGetMoneySound(p);
  }
  static void PlayUpgrade(const engine::Vec3& p) {
    if (playUpgrade) playUpgrade(p);
  }
  // Every entry empty again (tests, and a system going away).
  static void Clear() {
    trainingCompleted = nullptr;
    trainingQuestNumber = nullptr;
    trainingComplete = nullptr;
    trainingLetsPay = nullptr;
    parkRevenueChanged = nullptr;
    openLocation = nullptr;
    playGetObject = nullptr;
    playGetMoneySound = nullptr;
    playUpgrade = nullptr;
  }
};

}  // namespace park
