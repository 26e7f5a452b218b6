/*
 * Leads the player through numbered tutorial steps, each with a marker and a description. Other
 * code reaches it through the park context's signals, which ask about its state, report a finished
 * step, or ask whether a pad may take money. Start restores the step and the completed flag, shows
 * the current marker and passes over steps whose goal the loaded game already meets. The step
 * number indexes the markers, descriptions and pads alike, so those lists must keep the same
 * order.
 */
#include "game/meta/training.hpp"

#include <algorithm>
#include <string>

#include "engine/core/log.hpp"
#include "engine/reflect/registry.hpp"
#include "engine/scene/scene.hpp"
#include "engine/ui/label.hpp"
#include "game/core/bot_data.hpp"
#include "game/core/compare_plugin.hpp"
#include "game/core/game.hpp"
#include "game/core/park_context.hpp"
#include "game/core/pref_store.hpp"
#include "game/meta/training_data.hpp"

namespace park {

JP_REGISTER_COMPONENT(Training);

void Training::Describe(engine::Fields& f) {
  f("TrainingData", TrainingData);
  f("_points", _points);
  f("_trainingPopup", _trainingPopup);
  f("_descriptionText", _descriptionText);
  f("_stepPads", _stepPads);
  f("questNumber", questNumber);
  f("Completed", Completed);
  f.Action("TrainingComplete", &Training::TrainingComplete);
  f.Action("CompleteTraining", &Training::CompleteTraining);
}

void Training::OnWake() {
  instance = this;
  ParkContext* park = ParkContext::Of(*this);
  if (!park) return;
  parkLinks_.push_back(park->trainingCompleted.Connect([] {
    Training* t = Instance();
    // With no tutorial present the answers are permissive: completed here, and payment allowed
    // below, so nothing waits for a missing tutorial.
    return !t || t->Completed;
  }));
  parkLinks_.push_back(park->trainingQuestNumber.Connect([] {
    Training* t = Instance();
    return t ? t->questNumber : -1;
  }));
  parkLinks_.push_back(park->trainingComplete.Connect([] {
    if (Training* t = Instance()) t->TrainingComplete();
  }));
  parkLinks_.push_back(park->trainingLetsPay.Connect([](const engine::SceneObject& pad) {
    Training* t = Instance();
    return !t || t->PadTakesMoney(pad);
  }));
}

void Training::OnDestroyed() {
  // A tutorial that is no longer the current instance leaves the shared reference to its
  // successor.
  if (instance.LifeHandle() != LifeHandle()) return;
  instance.Reset();
  parkLinks_.clear();
}

int Training::StepCount() const {
  // Without data there are no steps, so the first TrainingComplete call ends the tutorial.
  return TrainingData ? static_cast<int>(TrainingData->TrainingQuestDatas.size()) : 0;
}

void Training::OnStart() {
  questNumber = PrefStore::GetInt(kQuestNumberKey, 0);
  if (questNumber < 0) {
    engine::Log::Warning("[Training] Stored \"TrainingQuestNumber\" " + std::to_string(questNumber) +
                         " is negative; the tutorial starts at its first step");
    // A negative step would pass the upper-bound checks used before the markers are shown.
    questNumber = 0;
  }
  Completed = ComparePlugin::IntToBool(PrefStore::GetInt(kCompletedKey, 0));
  if (!TrainingData) engine::Log::Warning("[Training] " + sceneObject()->Path() + " has no TrainingData");
  if (Completed) return;
  // Must come before the loop, since TrainingComplete hides the current marker and shows the next
  // one.
  ActivateNextPoint();
  // Passes over steps already achieved in the loaded game. The guard limits this to one completion
  // per step, so the loop ends whatever GoalMet answers.
  for (int guard = StepCount(); guard > 0 && !Completed && GoalMet(questNumber); --guard) TrainingComplete();
}

// Only the first two steps can be judged from game data: any unlocked slot meets step 0, any
// unlocked bot meets step 1. Later steps return false and wait for a TrainingComplete call.
bool Training::GoalMet(int step) {
  const Game* game = Game::Instance();
  if (!game) return false;
  switch (step) {
    case 0:
      // Iterator form: the web build's libc++ has no std::ranges algorithms.
      return std::any_of(game->gameData.slotDatas.begin(), game->gameData.slotDatas.end(),
                         [](const SlotData& d) { return d.Unlocked(); });
    case 1:
      return std::any_of(game->gameData.botDatas.begin(), game->gameData.botDatas.end(),
                         [](const BotData& d) { return d.Unlocked(); });
    default:
      return false;
  }
}

// Null covers both a step beyond the list and an entry whose object is gone.
engine::SceneObject* Training::StepPad() const {
  if (questNumber < 0 || questNumber >= static_cast<int>(_stepPads.size())) return nullptr;
  return _stepPads[static_cast<std::size_t>(questNumber)].Get();
}

bool Training::PadTakesMoney(const engine::SceneObject& pad) const {
  // With no pads listed, the tutorial does not restrict payments at all.
  if (Completed || _stepPads.empty()) return true;
  const engine::SceneObject* target = StepPad();
  // When pads are listed but this step has none, every pad refuses money until the step is
  // finished.
  if (!target) return false;
  // The pad's own object, or a part of it (its spend trigger sits on a child).
  const engine::SceneObject* obj = &pad;
  // Climbs from the given object towards the root, so a child of the step's pad matches too. The
  // depth limit bounds the climb.
  for (int depth = 0; obj && depth < kMaxPadDepth; ++depth) {
    if (obj == target) return true;
    const engine::Transform* up = obj->transform().parent();
    obj = up ? up->sceneObject() : nullptr;
  }
  return false;
}

bool Training::ShowPoint(int index, bool shown) {
  if (index >= 0 && index < static_cast<int>(_points.size())) {
    if (engine::SceneObject* point = _points[static_cast<std::size_t>(index)].Get()) {
      point->SetActive(shown);
      return true;
    }
  }
  // One warning per tutorial object; later missing markers are not logged.
  if (!warnedPoints_) {
    warnedPoints_ = true;
    engine::Log::Warning("[Training] No marker for step " + std::to_string(index) + " (" +
                         std::to_string(_points.size()) + " markers, " + std::to_string(StepCount()) + " steps)");
  }
  return false;
}

void Training::ShowDescription(int index) {
  engine::SceneObject* popup = _trainingPopup.Get();
  // An index outside the data, such as the -1 passed on completion, hides the popup and empties
  // the label.
  const bool has = TrainingData && index >= 0 && index < StepCount();
  if (popup) popup->SetActive(has && !Completed);
  if (engine::Label* label = _descriptionText.Get())
    label->SetText(has ? TrainingData->TrainingQuestDatas[static_cast<std::size_t>(index)].Description : std::string());
}

// The marker list decides whether a step can be shown. With three markers, step 2 is the last one
// shown, and reaching step 3 completes the tutorial, even if the data lists more steps.
void Training::ActivateNextPoint() {
  if (questNumber < static_cast<int>(_points.size())) {
    ShowPoint(questNumber, true);
    ShowDescription(questNumber);
  } else {
    if (StepCount() > static_cast<int>(_points.size()))
      engine::Log::Warning("[Training] Step " + std::to_string(questNumber) +
                           " has no marker; the tutorial is completed");
    // Set before the description and the save, as both read the flag.
    Completed = true;
    ShowDescription(-1);
    Save();
  }
}

void Training::TrainingComplete() {
  Save();
  // Checked here so that a step beyond the markers does not use up the single warning.
  if (questNumber < static_cast<int>(_points.size())) ShowPoint(questNumber, false);
  // With three steps, finishing step 0 or 1 moves on, and finishing step 2 completes the tutorial.
  // The number stays at the last step then.
  if (questNumber < StepCount() - 1) {
    questNumber++;
    ActivateNextPoint();
  } else {
    Completed = true;
    ShowDescription(-1);
    Save();
  }
}

// Ends the tutorial from any step without advancing the number; from then on PadTakesMoney accepts
// every pad.
void Training::CompleteTraining() {
  Completed = true;
  ShowDescription(-1);
  Save();
}

void Training::Save() {
  // Both values are set before the store is saved, so the step and the flag go out together.
  PrefStore::SetInt(kQuestNumberKey, questNumber);
  PrefStore::SetInt(kCompletedKey, ComparePlugin::BoolToInt(Completed));
  PrefStore::Save();
}

void Training::OnQuit() { Save(); }

}  // namespace park
