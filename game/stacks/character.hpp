#pragma once
#include <cstdint>

#include "engine/scene/component.hpp"
#include "game/core/character_data.hpp"

namespace engine {
class SceneObject;
class Transform;
}  // namespace engine

namespace park {

class CharacterAnimation;
class SortObject;
class SortSlot;

// What a walking character is, the stack it carries and its visible model, which it creates from
// a template when it first becomes active and keeps for its whole life.
class Character final : public engine::Component {
  JP_COMPONENT(Character)
 public:
  park::CharacterData::Type type = park::CharacterData::Type::Player;
  // Anchor of the model of a player or employee, and of the carried stack.
  engine::Ref<engine::Transform> parent;
  // Looked up at first activation.
  engine::Ref<CharacterAnimation> characterAnimation;
  // The carried stack.
  engine::Ref<SortSlot> sortSlot;
  // Anchor of the carried stack when it must not turn with the model, `parent` when unset: the
  // player's stack stays on the side away from the camera so a tall one never covers the player.
  engine::Ref<engine::Transform> stackParent;
  // Capacity of the carried stack, in items.
  std::int32_t objectCountMax = 30;
  // Anchor of a visitor's model.
  engine::Ref<engine::Transform> _mainParent;
  // Catalogue entry for `type`, copied at first activation.
  park::CharacterData characterData;
  // The model made at first activation; owned by the scene under its anchor.
  engine::Ref<engine::SceneObject> character;

  void Describe(engine::Fields& f) override;
  void OnWake() override;
  void OnFrame() override;

  // Adds the item to the carried stack with the arc, unless the stack is full (then false and
  // nothing changes).
  bool AddObject(SortObject* item);
  bool IsObjectMax() const;
  // Whether AddObject would take an item now (a carried stack that is not full).
  bool CanTake() const;
  // The catalogue entry looked up at first activation; null when the catalogue has none.
  const park::CharacterData* CharacterData() const;

 private:
  void CreateModel();
  bool hasCharacterData_ = false;
};

}  // namespace park
