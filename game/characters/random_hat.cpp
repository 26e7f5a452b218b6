/*
 * Picks a model's hat on wake by hiding the whole list and then showing one drawn entry.
 */
#include "game/characters/random_hat.hpp"

#include "engine/core/random.hpp"
#include "engine/reflect/registry.hpp"
#include "engine/scene/scene_object.hpp"

namespace park {

JP_REGISTER_COMPONENT(RandomHat);

void RandomHat::Describe(engine::Fields& f) { f("hats", hats); }

void RandomHat::OnWake() { Choose(); }

int RandomHat::Choose() {
  // Empty slots are skipped here but stay in the draw; drawing one shows no hat, yet its index is
  // returned.
  for (auto& hat : hats)
    if (hat) hat->SetActive(false);
  if (hats.empty()) return -1;
  const int index = engine::Random::Range(0, static_cast<int>(hats.size()));
  if (engine::SceneObject* hat = hats[static_cast<std::size_t>(index)].Get()) hat->SetActive(true);
  return index;
}

}  // namespace park
