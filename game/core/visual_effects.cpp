/*
 * Plays particle bursts and scale pops that do nothing while frames are not shown. PlayBurst finds
 * or makes the particle system for an effect in the current scene through a static list. PopLooks
 * walks a station's tree, picks the topmost subtrees made of renderers alone and tweens their
 * scale.
 */
#include "game/core/visual_effects.hpp"

#include <string>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/app/shown.hpp"
#include "engine/render/particles.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "engine/scene/scene.hpp"
#include "engine/tween/tween.hpp"

namespace park {

namespace {
struct Player {
  // Serves as a lookup key, compared by address and never dereferenced through this pointer.
  const engine::ParticleEffect* effect = nullptr;
  engine::Ref<engine::ParticleSystem> system;
};
}  // namespace

void PlayBurst(const std::shared_ptr<engine::ParticleEffect>& effect, const engine::Vec3& at) {
  if (!effect || !engine::FramesShown()) return;
  engine::Scene& scene = engine::App::Current().scene();
  // Systems of a scene that was unloaded read null and are dropped.
  static std::vector<Player> players;
  std::erase_if(players, [](const Player& p) { return !p.system; });
  engine::ParticleSystem* system = nullptr;
  for (const Player& p : players)
    if (p.effect == effect.get() && p.system->scene() == &scene) system = p.system.Get();
  if (!system) {
    engine::SceneObject* host = scene.CreateObject("Burst " + (effect->name.empty() ? std::string("effect") : effect->name));
    system = host->AddComponent<engine::ParticleSystem>();
    system->effect = effect;
    // Counted after dead entries are dropped: the first system gets seed 1, a second one beside it
    // 2.
    system->seed = players.size() + 1;
    players.push_back({effect.get(), system});
  }
  system->BurstAt(at);
}

namespace {

// An object with nothing but its transform passes too. One other component anywhere below fails
// every object above it.
bool LooksOnly(const engine::SceneObject& obj) {
  for (engine::Component* c : obj.GetComponents<engine::Component>()) {
    if (c == &obj.transform()) continue;
    if (!dynamic_cast<engine::MeshRenderer*>(c) && !dynamic_cast<engine::SpriteRenderer*>(c) && !dynamic_cast<engine::ParticleSystem*>(c))
      return false;
  }
  for (engine::Transform* child : obj.transform().children())
    if (child && !LooksOnly(*child->sceneObject())) return false;
  return true;
}

void CollectLooks(engine::SceneObject& obj, std::vector<engine::Transform*>& out, int depth) {
  // Station trees are a few levels deep; the bound keeps a cyclic or runaway tree finite.
  if (depth > 32) return;
  for (engine::Transform* child : obj.transform().children()) {
    if (!child) continue;
    engine::SceneObject& c = *child->sceneObject();
    // Stops at the topmost match: its children scale along with it, so collecting them as well
    // would scale them twice.
    if (LooksOnly(c)) out.push_back(child);
    else CollectLooks(c, out, depth + 1);
  }
}

}  // namespace

void PopLooks(engine::SceneObject& station, bool appear) {
  if (!engine::FramesShown()) return;
  std::vector<engine::Transform*> looks;
  if (LooksOnly(station)) looks.push_back(&station.transform());
  else CollectLooks(station, looks, 0);
  for (engine::Transform* t : looks) {
    if (appear) {
      // Read before the shrink, as it is the tween's target: a scale of 2 starts at 0.02 and grows
      // back to 2.
      const engine::Vec3 rest = t->localScale();
      t->SetLocalScale(rest * 0.01f);
      engine::Tween::Scale(t, rest, kPopTime).SetEase(engine::Ease::OutBack);
    } else {
      // A scale of 2 is punched by 0.36 over 0.3 seconds.
      engine::Tween::PunchScale(t, t->localScale() * 0.18f, kPopTime * 0.6);
    }
  }
}

}  // namespace park
