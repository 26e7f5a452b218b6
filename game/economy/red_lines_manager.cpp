#include "game/economy/red_lines_manager.hpp"

#include <string>

#include "engine/core/log.hpp"
#include "engine/reflect/registry.hpp"
#include "engine/scene/scene_object.hpp"
#include "game/core/pref_store.hpp"

namespace park {

JP_REGISTER_COMPONENT(RedLinesManager, RedLinesManager::kExecutionOrder);

void RedLinesManager::Describe(engine::Fields& f) {
  f("_redLines", _redLines);
  f("RedLineID", RedLineID);
}

// The stored set is read before any area reopens at start, because showing a set stores it.
void RedLinesManager::OnWake() {
  instance = this;
  storedId_ = PrefStore::GetInt(kRedLineIdKey, 0);
}

void RedLinesManager::OnDestroyed() {
  if (instance.LifeHandle() == LifeHandle()) instance.Reset();
}

void RedLinesManager::OnStart() {
  if (storedId_ > 0) SetRedLines(storedId_);
  loaded_ = true;
  // Not stored while loading: an area reopened before this start may have shown its own set.
  PrefStore::SetInt(kRedLineIdKey, RedLineID);
}

void RedLinesManager::SetRedLines(std::int32_t id) {
  if (id < 0 || id >= static_cast<std::int32_t>(_redLines.size())) {
    engine::Log::Warning("[RedLinesManager] Red-line set " + std::to_string(id) + " does not exist (" +
                         std::to_string(_redLines.size()) + " sets); the sets stay as they are");
    return;
  }
  RedLineID = id;
  for (const auto& set : _redLines)
    if (engine::SceneObject* obj = set.Get()) obj->SetActive(false);
  if (engine::SceneObject* shown = _redLines[static_cast<std::size_t>(id)].Get()) shown->SetActive(true);
  if (loaded_) PrefStore::SetInt(kRedLineIdKey, RedLineID);
}

void RedLinesManager::Save() {
  PrefStore::SetInt(kRedLineIdKey, RedLineID);
  PrefStore::Save();
}

void RedLinesManager::OnQuit() { Save(); }

}  // namespace park
