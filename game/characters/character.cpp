/*
 * Ties the carried stack to the animation: each frame the slot's count selects the blend, and
 * AddObject lets the stack grow only up to objectCountMax.
 */
#include "game/characters/character.hpp"

#include "engine/reflect/registry.hpp"
#include "engine/scene/scene_object.hpp"
#include "game/characters/character_animation.hpp"
#include "game/stacks/sort_slot.hpp"

namespace park {

JP_REGISTER_COMPONENT(Character);

void Character::Describe(engine::Fields& f) {
  f("parent", parent);
  f("characterAnimation", characterAnimation);
  f("sortSlot", sortSlot);
  f("objectCountMax", objectCountMax);
  f("_mainParent", _mainParent);
  f("character", character);
}

void Character::OnWake() { characterAnimation = GetComponent<CharacterAnimation>(); }

void Character::OnFrame() {
  CharacterAnimation* anim = characterAnimation.Get();
  if (!anim) return;
  const int n = sortSlot ? sortSlot->ObjectCount() : 0;
  // The blend is a switch, not a ratio: one item counts the same as a full stack.
  const float blend = n > 0 ? 1.0f : 0.0f;
  anim->SetBlendIdle(blend);
  anim->SetBlendMove(blend);
}

bool Character::AddObject(SortObject* item) {
  // The slot needs its own test because IsObjectMax returns false without one.
  if (!item || !sortSlot || IsObjectMax()) return false;
  sortSlot->AddObject(item);
  return true;
}

bool Character::IsObjectMax() const { return sortSlot && sortSlot->ObjectCount() >= objectCountMax; }

}  // namespace park
