#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/routine/routine.hpp"
#include "game/core/ingredient_type.hpp"
#include "game/core/machine_resource.hpp"
#include "game/core/secured_double.hpp"
#include "game/economy/slot_base.hpp"
#include "game/stacks/zone_timer.hpp"

namespace engine {
class AnimationController;
class Collider;
class Label;
class SoundClip;
class Transform;
}  // namespace engine

namespace park {

class Character;
class MachineAnimation;
class MoneyPlace;
class SortSlot;

// A chip or card machine's body. A visitor claims it at the play point and the machine posts
// that game's requirements; characters in its zone feed it one item per requirement per period;
// once nothing is outstanding the visitor plays and, after the play time, its bills move onto
// the money pile, sharing the level's bonus evenly.
class ChipMachine : public SlotBase, public ZoneTimer {
  JP_COMPONENT(ChipMachine)
 public:
  using IngredientData = MachineResource::IngredientData;

  IngredientType type = IngredientType::Chip;          // the kind set in the editor; not read
  engine::Ref<engine::Transform> point;                // the intake: delivered items fly here
  engine::Ref<engine::Transform> playPoint;            // where a visitor stands, and its facing
  engine::Ref<MoneyPlace> moneyPlace;                  // the money pile
  engine::Ref<MachineAnimation> chipMachineAnimation;  // optional
  std::shared_ptr<engine::SoundClip> leaveSound;       // played when a game starts
  // Outstanding requirements of the current game. Shared: a machine employee keeps the entry
  // it serves and watches its count fall; an entry that leaves this list stays valid for it.
  std::vector<std::shared_ptr<IngredientData>> ingredientDatas;
  engine::Ref<engine::AnimationController> anim;       // optional; gets "Play"
  float _animationTime = 7.0f;                         // from a game's start to its pay-out
  std::vector<engine::Ref<Character>> characters;      // the visitor playing
  engine::Ref<engine::Label> ingredientInfo;           // requirement label
  SecuredDouble moneyValue;                            // worth of each bill of the pay-out
  std::vector<engine::Ref<Character>> collisionCharacters;  // characters inside the zone

  void Describe(engine::Fields& f) override;
  bool JoinMachineList() override;
  void OnZoneEnter(engine::Collider& other) override;
  void OnZoneExit(engine::Collider& other) override;
  void OnFrame() override;
  void OnDisabled() override;

  const std::vector<std::shared_ptr<IngredientData>>& IngredientDatas() const { return ingredientDatas; }
  bool IsDone() const { return ingredientDatas.empty(); }
  bool HasCharacter() const { return !characters.empty(); }
  // The visitor reached the play point: posts the current level's requirements.
  void AddCharacter(Character* visitor);
  // The visitor's needs are met: frees the machine, starts the game and its pay-out.
  void RemoveCharacter(Character* visitor);
  // Pulls one matching item per outstanding requirement from the stack.
  void Get(SortSlot* stack);
  float GetBonus() const;
  static std::string GetIcon(IngredientType type);
  void UpdateText();
  // One pay-out routine: after the play time, moves bills from the visitor to the pile.
  engine::Routine Put(engine::Ref<SortSlot> visitorStack, engine::Ref<SortSlot> pileStack);

 private:
  // The current level's entry; null without a pad or a level table.
  const MachineResource::LevelData* CurrentLevel() const;
  mutable bool warnedLevel_ = false;
};

}  // namespace park

// Requirement entries are shared records: written like plain records, copied as new entries so
// a copied machine never shares counts with its template.
template <>
struct engine::FieldTraits<std::shared_ptr<park::MachineResource::IngredientData>> {
  using Entry = park::MachineResource::IngredientData;
  static constexpr const char* kind = "record";
  static void Save(const std::shared_ptr<Entry>& v, Json& out, SaveContext& ctx) {
    if (!v) {
      out = nullptr;
      return;
    }
    FieldTraits<Entry>::Save(*v, out, ctx);
  }
  static bool Load(std::shared_ptr<Entry>& v, const Json& in, LoadContext& ctx, std::string& err) {
    if (in.is_null()) {
      v.reset();
      return true;
    }
    auto entry = std::make_shared<Entry>();
    if (!FieldTraits<Entry>::Load(*entry, in, ctx, err)) return false;
    v = std::move(entry);
    return true;
  }
  static void Copy(std::shared_ptr<Entry>& d, const std::shared_ptr<Entry>& s, CopyContext&) {
    d = s ? std::make_shared<Entry>(s->Clone()) : nullptr;
  }
};
