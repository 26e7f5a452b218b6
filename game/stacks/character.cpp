/*
 * Sets up a character's model and carried stack, and decides whether the stack accepts an item.
 * OnWake finds the animation bridge and the catalogue entry before CreateModel, which needs both:
 * the entry supplies the template for kinds other than Customer, and the bridge receives the new
 * model's controller. From then on OnFrame reads the stack's item count to set the carrying
 * blends, and AddObject changes that stack through the CanTake check.
 */
#include "game/stacks/character.hpp"

#include <string>

#include "engine/anim/animation_controller.hpp"
#include "engine/app/app.hpp"
#include "engine/core/log.hpp"
#include "engine/reflect/registry.hpp"
#include "engine/scene/scene.hpp"
#include "engine/scene/scene_object.hpp"
#include "game/core/game_resource.hpp"
#include "game/core/park_context.hpp"
#include "game/stacks/character_animation.hpp"
#include "game/stacks/customer_manager.hpp"
#include "game/stacks/sort_slot.hpp"

namespace park {

JP_REGISTER_COMPONENT(Character);

void Character::Describe(engine::Fields& f) {
  f("type", type);
  f("parent", parent);
  f("characterAnimation", characterAnimation);
  f("sortSlot", sortSlot);
  f("stackParent", stackParent);
  f("objectCountMax", objectCountMax);
  f("_mainParent", _mainParent);
  f("character", character);
}

const park::CharacterData* Character::CharacterData() const { return hasCharacterData_ ? &characterData : nullptr; }

void Character::OnWake() {
  // Replaces any value the field already had, even with null when the object has no such
  // component.
  characterAnimation = GetComponent<CharacterAnimation>();
  if (auto catalogue = GameResource::Instance()) {
    if (const park::CharacterData* entry = catalogue->CharacterData(type)) {
      // Copied by value; hasCharacterData_ tells a found entry from the default-constructed one.
      characterData = *entry;
      hasCharacterData_ = true;
    }
  }
  // A copy of a live character brings its model along.
  if (!character) CreateModel();
}

void Character::CreateModel() {
  const engine::SceneObject* templ = nullptr;
  engine::Transform* anchor = nullptr;
  if (type == park::CharacterData::Type::Customer) {
    CustomerManager* customers = CustomerManager::Instance.Get();
    if (!customers) {
      engine::Log::Error("Character '" + sceneObject()->name + "': no CustomerManager in the scene for the visitor model");
    } else {
      const int i = customers->PrefabVariantNumber();
      const auto& prefabs = customers->_customerPrefabs;
      if (i >= 0 && i < static_cast<int>(prefabs.size())) templ = prefabs[static_cast<std::size_t>(i)].Get();
      // Stepping the shared number gives the next visitor the following variant. It is stepped
      // even when `i` was out of range and no template was found.
      customers->PrefabVariantNumber(i + 1);
    }
    anchor = _mainParent.Get();
  } else {
    if (hasCharacterData_) templ = characterData.model.Get();
    anchor = parent.Get();
  }

  if (!templ) {
    engine::Log::Warning("Character '" + sceneObject()->name + "': no model template for its kind");
  } else {
    // Without an anchor the model hangs directly below this character.
    engine::SceneObject* model = scene()->Instantiate(*templ, anchor ? anchor : transform());
    model->transform().SetLocalPosition(engine::Vec3(0));
    character = model;
    if (CharacterAnimation* anim = characterAnimation.Get())
      anim->SetAnimator(model->GetComponentInChildren<engine::AnimationController>(true));
  }

  // Runs even when no model could be made, so the stack still gets its anchor. With neither
  // stackParent nor parent set it stays where it is.
  if (SortSlot* stack = sortSlot.Get()) {
    engine::Transform* p = stackParent ? stackParent.Get() : parent.Get();
    if (p) stack->transform()->SetParent(p, true);
  }
}

void Character::OnFrame() {
  // The blends feed the rig's picture only; a drawn frame sets them again.
  if (!engine::App::Drawing()) return;
  CharacterAnimation* anim = characterAnimation.Get();
  if (!anim) return;
  // The blends are all or nothing: one item gives 1.0 just as thirty do, and an empty or absent
  // stack gives 0.
  const int n = sortSlot ? sortSlot->ObjectCount() : 0;
  const float blend = n > 0 ? 1.0f : 0.0f;
  anim->SetBlendIdle(blend);
  anim->SetBlendMove(blend);
}

bool Character::AddObject(SortObject* item) {
  if (!item || !CanTake()) return false;
  // CanTake has already established that sortSlot is set.
  sortSlot->AddObject(item);
  if (ParkContext* park = ParkContext::Of(*this)) park->PlayGetObject(transform()->position());
  return true;
}

bool Character::CanTake() const { return sortSlot && !IsObjectMax(); }

// A character without a stack reads as not full, which is why CanTake tests the stack separately.
// With a capacity of 30, the thirtieth item is accepted at a count of 29 and the next is refused.
bool Character::IsObjectMax() const { return sortSlot && sortSlot->ObjectCount() >= objectCountMax; }

}  // namespace park
