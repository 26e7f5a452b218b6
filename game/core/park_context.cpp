/*
 * Forwards reports from stations, pads and saved records to whichever systems have connected to
 * the matching signals. When nobody receives one, the method falls back on an assumed answer, a
 * warning or silence. The context is a service of its scene, so connections and the record of
 * warnings already given are kept per park.
 */
#include "game/core/park_context.hpp"

#include "engine/app/app.hpp"
#include "engine/core/log.hpp"
#include "engine/scene/scene.hpp"

namespace park {

ParkContext* ParkContext::Of(const engine::Component& component) {
  engine::Scene* scene = component.scene();
  return scene ? &Of(*scene) : nullptr;
}

ParkContext& ParkContext::Of(engine::Scene& scene) { return scene.Service<ParkContext>(); }

ParkContext* ParkContext::Current() {
  return engine::App::HasCurrent() ? &Of(engine::App::Current().scene()) : nullptr;
}

void ParkContext::Missing(const std::string& message) {
  // insert reports true only for a text not seen before, so the message itself is the key that
  // limits repeats.
  if (reported_.insert(message).second) engine::Log::Warning(message);
}

namespace {
// Shared by the three tutorial methods that warn, so an absent tutorial is logged once, not three
// times.
const char* const kNoTraining = "[ParkContext] No Training in this park: its reports are skipped";
}

bool ParkContext::TrainingCompleted() {
  // This tests whether an answer came, not what it was; a received false is still returned as
  // false.
  if (auto done = trainingCompleted.Emit()) return *done;
  Missing(kNoTraining);
  return true;
}

int ParkContext::TrainingQuestNumber() {
  if (auto step = trainingQuestNumber.Emit()) return *step;
  Missing(kNoTraining);
  return -1;
}

// With no tutorial, pads may take money, and no warning is logged.
bool ParkContext::TrainingLetsPay(const engine::SceneObject& pad) { return trainingLetsPay.Emit(pad).value_or(true); }

void ParkContext::TrainingComplete() {
  if (!trainingComplete.Emit()) Missing(kNoTraining);
}

void ParkContext::ParkRevenueChanged(double delta) {
  if (!parkRevenueChanged.Emit(delta)) Missing("[ParkContext] No StateManager in this park: its reports are skipped");
}

void ParkContext::OpenLocation(engine::SceneObject& pad) { openLocation.Emit(pad); }

void ParkContext::Served(int count) {
  // The two reports are independent: a missing quest system does not stop the statistics from
  // counting.
  if (!servedVisitors.Emit(count))
    Missing("[ParkContext] No DailyQuestsManager in this park: served visitors are not counted");
  if (!visitorsCount.Emit(count)) Missing("[ParkContext] No StateManager in this park: served visitors are not counted");
}

void ParkContext::LevelRaised(std::int32_t newLevel) {
  if (!levelRaised.Emit(newLevel)) Missing("[ParkContext] No daily quest board watches station levels");
}

void ParkContext::PlayGetObject(const engine::Vec3& position) { playGetObject.Emit(position); }
void ParkContext::PlayGetMoneySound(const engine::Vec3& position) { playGetMoneySound.Emit(position); }
void ParkContext::PlayUpgrade(const engine::Vec3& position) { playUpgrade.Emit(position); }
void ParkContext::PlayMachineGet(const engine::Vec3& position) { playMachineGet.Emit(position); }

void ParkContext::PlaySFXClip(const std::shared_ptr<engine::SoundClip>& clip, float volume) {
  // A null clip is dropped here, so receivers are not handed one through this method.
  if (clip) playSFXClip.Emit(clip, volume);
}

}  // namespace park
