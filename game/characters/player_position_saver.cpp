#include "game/characters/player_position_saver.hpp"

#include <string>

#include "engine/app/app.hpp"
#include "engine/core/log.hpp"
#include "engine/nav/nav_agent.hpp"
#include "engine/nav/nav_world.hpp"
#include "engine/reflect/registry.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/store/preference_store.hpp"

namespace park {

// After the park's areas have closed their regions, so a position inside a closed area is seen.
JP_REGISTER_COMPONENT(PlayerPositionSaver, 100);

namespace {
// Far enough to reach any open part of a park from anywhere in it.
constexpr float kSearchDistance = 1000.0f;
}  // namespace

void PlayerPositionSaver::Describe(engine::Fields& f) { f("agent", agent); }

void PlayerPositionSaver::OnStart() {
  engine::App& app = engine::App::Current();
  engine::PreferenceStore& prefs = app.prefs();
  if (!prefs.HasKey(kKeyX)) return;
  const engine::Vec3 saved(prefs.GetFloat(kKeyX), prefs.GetFloat(kKeyY), prefs.GetFloat(kKeyZ));
  const engine::Vec3 start = transform()->position();
  engine::NavAgent* a = agent.Get();
  if (!a) {
    engine::Log::Warning("PlayerPositionSaver: no navigation agent; the player keeps the scene's start");
    return;
  }
  // The saved spot may have left the walkable park (a changed layout) or lie in an area that is
  // closed again (a reset save): the nearest open point stands in for it.
  engine::Vec3 open;
  if (app.nav().SamplePosition(saved, kSearchDistance, open) && a->Warp(open)) return;
  a->Warp(start);
}

// An unchanged value leaves the store clean, so standing still commits nothing. Written every
// frame, so the keys are made once.
void PlayerPositionSaver::Write() {
  static const std::string keyX = kKeyX, keyY = kKeyY, keyZ = kKeyZ;
  engine::PreferenceStore& prefs = engine::App::Current().prefs();
  const engine::Vec3 p = transform()->position();
  prefs.SetFloat(keyX, p.x);
  prefs.SetFloat(keyY, p.y);
  prefs.SetFloat(keyZ, p.z);
}

void PlayerPositionSaver::OnLateFrame() { Write(); }

void PlayerPositionSaver::OnQuit() {
  Write();
  engine::App::Current().prefs().Save();
}

}  // namespace park
