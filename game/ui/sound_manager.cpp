/*
 * Matches the game's sound moments to clips and hands them to the scene's SoundController.
 * Instance keeps one shared catalogue, and the play methods look the controller up on each call,
 * so a call without one does nothing. The button click plays without a position; the other sounds
 * are placed at a point.
 */
#include "game/ui/sound_manager.hpp"

#include "engine/audio/sound_clip.hpp"
#include "engine/content/resources.hpp"
#include "engine/core/log.hpp"
#include "engine/reflect/registry.hpp"
#include "game/ui/sound_controller.hpp"

namespace park {

namespace {
// A static inside a function is built on the first call, so the catalogue can be reached during
// start-up whatever the order in which globals are set up.
std::shared_ptr<SoundManager>& Held() {
  static std::shared_ptr<SoundManager> held;
  return held;
}
bool& FailureLogged() {
  static bool logged = false;
  return logged;
}
}  // namespace

SoundManager* SoundManager::Instance() {
  auto& held = Held();
  if (!held) {
    std::string err;
    held = engine::Resources::Load<SoundManager>(kPath, &err);
    if (!held) {
      // A failed load leaves the catalogue empty, so each later call tries again, but only the
      // first failure in a row is logged. A successful load or SetInstance clears the flag.
      if (!FailureLogged()) engine::Log::Error("SoundManager: cannot load " + std::string(kPath) + ": " + err);
      FailureLogged() = true;
      return nullptr;
    }
    FailureLogged() = false;
  }
  // The held pointer keeps ownership, and SetInstance may release the object, so callers should
  // ask again instead of storing the result.
  return held.get();
}

void SoundManager::SetInstance(std::shared_ptr<SoundManager> catalogue) {
  Held() = std::move(catalogue);
  FailureLogged() = false;
}

void SoundManager::PlaySoundButtonClick() {
  if (SoundController* c = SoundController::Instance()) c->PlaySFXClip(buttonClick, 1.0f);
}

void SoundManager::PlayGetMoneySound(const engine::Vec3& point) {
  if (SoundController* c = SoundController::Instance()) c->PlaySfx3D(getMoney, point, 1.0f);
}

void SoundManager::PlayUpgrade(const engine::Vec3& point) {
  if (SoundController* c = SoundController::Instance()) c->PlaySfx3D(upgrade, point, 1.0f);
}

void SoundManager::PlayGetObject(const engine::Vec3& point) {
  // Played at half the volume the other clips get.
  if (SoundController* c = SoundController::Instance()) c->PlaySfx3D(getObject, point, 0.5f);
}

void SoundManager::PlayMachineGet(const engine::Vec3& point) {
  if (SoundController* c = SoundController::Instance()) c->PlaySfx3D(machineGet, point, 1.0f);
}

void SoundManager::PlayCollectMoneySound(const engine::Vec3& point) {
  if (SoundController* c = SoundController::Instance()) c->PlaySfx3D(collectMoney, point, 1.0f);
}

void SoundManager::Describe(engine::Fields& f) {
  f("buttonClick", buttonClick);
  f("getMoney", getMoney);
  f("collectMoney", collectMoney);
  f("upgrade", upgrade);
  f("getObject", getObject);
  f("machineGet", machineGet);
}

JP_REGISTER_ASSET(SoundManager);

}  // namespace park
