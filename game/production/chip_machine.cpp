#include "game/production/chip_machine.hpp"

#include <algorithm>

#include "engine/anim/animation_controller.hpp"
#include "engine/app/app.hpp"
#include "engine/app/time.hpp"
#include "engine/audio/sound_clip.hpp"
#include "engine/core/log.hpp"
#include "engine/reflect/json.hpp"
#include "engine/reflect/registry.hpp"
#include "engine/scene/scene.hpp"
#include "engine/ui/label.hpp"
#include "game/core/game.hpp"
#include "game/core/park_context.hpp"
#include "game/economy/slot_view.hpp"
#include "game/production/machine_animation.hpp"
#include "game/production/station_level.hpp"
#include "game/stacks/character.hpp"
#include "game/stacks/money_place.hpp"
#include "game/stacks/money_value.hpp"
#include "game/stacks/object_type.hpp"
#include "game/stacks/sort_object.hpp"
#include "game/stacks/sort_slot.hpp"
#include "game/stacks/zone_timer.hpp"

namespace park {

JP_REGISTER_COMPONENT(ChipMachine);

namespace {
constexpr float kThrowTime = 0.3f;
constexpr double kBillPeriod = 0.2;
constexpr int kTutorialPlayStep = 4;
constexpr const char* kPlayTrigger = "Play";
constexpr const char* kSpacing = "  ";
}  // namespace

void ChipMachine::Describe(engine::Fields& f) {
  SlotBase::Describe(f);
  f("type", type);
  f("point", point);
  f("playPoint", playPoint);
  f("moneyPlace", moneyPlace);
  f("chipMachineAnimation", chipMachineAnimation);
  f("leaveSound", leaveSound);
  f("timeRate", timeRate);
  f("timeCount", timeCount);
  f("ingredientDatas", ingredientDatas);
  f("anim", anim);
  f("_animationTime", _animationTime);
  f("characters", characters);
  f("ingredientInfo", ingredientInfo);
  f("moneyValue", moneyValue);
  f("collisionCharacters", collisionCharacters);
}

bool ChipMachine::JoinMachineList() {
  if (Game* game = Game::Instance()) {
    bool known = false;
    for (const auto& m : game->chipMachines) known = known || m.Get() == this;
    if (!known) game->chipMachines.emplace_back(this);
  }
  return true;
}

void ChipMachine::OnZoneEnter(engine::Collider& other) {
  if (Character* character = CharacterOn(other)) collisionCharacters.emplace_back(character);
}

void ChipMachine::OnZoneExit(engine::Collider& other) {
  if (Character* character = CharacterOn(other)) {
    auto it = std::find(collisionCharacters.begin(), collisionCharacters.end(), engine::Ref<Character>(character));
    if (it != collisionCharacters.end()) collisionCharacters.erase(it);
  }
  // A character destroyed inside the zone can no longer be told apart; its entry reads null.
  std::erase_if(collisionCharacters, [](const engine::Ref<Character>& c) { return !c; });
}

// A switched-off machine hears no zone exits; whoever is inside when it is back on enters anew.
void ChipMachine::OnDisabled() { collisionCharacters.clear(); }

void ChipMachine::OnFrame() {
  UpdateText();
  if (!ZoneTimerStep()) return;
  // Get never changes zone membership; walking by index (and holding the entry) stays safe
  // whatever it calls, without copying the list at every step.
  for (std::size_t i = 0; i < collisionCharacters.size(); ++i) {
    const engine::Ref<Character> entry = collisionCharacters[i];
    if (Character* character = entry.Get()) Get(character->sortSlot.Get());
  }
}

void ChipMachine::AddCharacter(Character* visitor) {
  characters.emplace_back(visitor);
  std::vector<std::shared_ptr<IngredientData>> posted;
  if (const MachineResource::LevelData* level = CurrentLevel()) {
    for (const IngredientData& need : level->ingredientDatas) {
      // An entry that asks for nothing could never be met and would hold the visitor forever.
      if (need.count <= 0) {
        engine::Log::Warning("[ChipMachine] " + sceneObject()->Path() + ": a requirement of count " +
                             std::to_string(need.count) + " in the level table is skipped");
        continue;
      }
      posted.push_back(std::make_shared<IngredientData>(need.Clone()));
    }
  }
  ingredientDatas = std::move(posted);
}

void ChipMachine::RemoveCharacter(Character* visitor) {
  auto it = std::find(characters.begin(), characters.end(), engine::Ref<Character>(visitor));
  if (it != characters.end()) characters.erase(it);

  engine::Ref<SortSlot> wallet = visitor ? visitor->sortSlot : engine::Ref<SortSlot>();
  const int bills = wallet ? wallet->ObjectCount() : 0;
  // With no bills there is nothing to share the bonus over; a pending pay-out of the previous
  // visitor keeps the value it was meant to write.
  if (bills > 0)
    if (const MachineResource::LevelData* level = CurrentLevel()) moneyValue = level->bonus / bills;

  MoneyPlace* pile = moneyPlace.Get();
  engine::Ref<SortSlot> pileStack = pile ? pile->sortSlot : engine::Ref<SortSlot>();
  if (bills > 0 && !pileStack)
    engine::Log::Error("[ChipMachine] " + sceneObject()->Path() + " has no money pile: the visitor's bills stay with it");
  else
    for (int i = 0; i < bills; ++i) StartRoutine(Put(wallet, pileStack));

  ParkContext* park = ParkContext::Of(*this);
  if (park && park->TrainingQuestNumber() == kTutorialPlayStep) park->TrainingComplete();

  if (engine::AnimationController* controller = anim.Get()) controller->SetTrigger(kPlayTrigger);
  if (MachineAnimation* animation = chipMachineAnimation.Get()) animation->Trigger();

  if (leaveSound && park) park->PlaySFXClip(leaveSound, 1.0f);
}

void ChipMachine::Get(SortSlot* stack) {
  if (!stack || ingredientDatas.empty()) return;
  // Most visits carry nothing the machine wants; the list is copied, to stay safe while items
  // are taken, only when one does.
  const auto takes = [stack](const std::shared_ptr<IngredientData>& need) {
    return need && need->count != 0 && ObjectType::EndObjectOfType(stack, need->ingredientType);
  };
  if (std::none_of(ingredientDatas.begin(), ingredientDatas.end(), takes)) return;
  const std::vector<std::shared_ptr<IngredientData>> needs = ingredientDatas;
  for (const std::shared_ptr<IngredientData>& need : needs) {
    if (!need || need->count == 0) continue;
    SortObject* item = ObjectType::EndObjectOfType(stack, need->ingredientType);
    if (!item) continue;

    stack->RemoveObject(item);
    if (engine::Transform* intake = point.Get()) item->MoveToWorldPosition(intake->sceneObject(), kThrowTime);
    scene()->Destroy(item->sceneObject(), kThrowTime);

    const bool last = need->count == 1;
    need->count -= 1;
    if (last) std::erase(ingredientDatas, need);
    if (ParkContext* park = ParkContext::Of(*this)) park->PlayMachineGet(transform()->position());
  }
}

float ChipMachine::GetBonus() const {
  const MachineResource::LevelData* level = CurrentLevel();
  return level ? static_cast<float>(level->bonus.Value()) : 0.0f;
}

std::string ChipMachine::GetIcon(IngredientType type) {
  switch (type) {
    case IngredientType::Chip:
      return "<sprite=\"ChipLogo\" index=0>";
    case IngredientType::Card:
      return "<sprite=\"CardLogo\" index=0>";
    default:
      return "";
  }
}

void ChipMachine::UpdateText() {
  engine::Label* label = ingredientInfo.Get();
  if (!label) return;
  // The text is only read by the picture; frames nobody sees leave it for the next drawn frame.
  if (engine::App::Drawing()) {
    std::string text;
    for (const std::shared_ptr<IngredientData>& need : ingredientDatas)
      if (need) text += GetIcon(need->ingredientType) + kSpacing + std::to_string(need->count) + kSpacing;
    label->SetText(std::move(text));
  }
  const bool show = !ingredientDatas.empty();
  // The label usually has an object of its own (with its backdrop); one placed on the machine
  // itself is only switched, so hiding it never switches the machine off.
  engine::SceneObject* holder = label->sceneObject();
  // Most frames have nothing to switch; the ancestry walk below only picks which switch.
  if (label->enabled() == show && holder->activeSelf() == show) return;
  if (holder == sceneObject() || sceneObject()->transform().IsChildOf(&holder->transform())) label->SetEnabled(show);
  else if (holder->activeSelf() != show) holder->SetActive(show);
}

engine::Routine ChipMachine::Put(engine::Ref<SortSlot> visitorStack, engine::Ref<SortSlot> pileStack) {
  co_await engine::Seconds(_animationTime);
  for (;;) {
    SortSlot* wallet = visitorStack.Get();
    SortSlot* pile = pileStack.Get();
    if (!wallet || !pile) co_return;
    SortObject* bill = wallet->EndObject();
    if (!bill) co_return;
    if (MoneyValue* money = bill->GetComponent<MoneyValue>()) money->value = moneyValue;
    wallet->RemoveObject(bill);
    pile->AddObject(bill);
    if (ParkContext* park = ParkContext::Of(*this)) park->PlayGetMoneySound(transform()->position());
    co_await engine::Seconds(kBillPeriod);
  }
}

const MachineResource::LevelData* ChipMachine::CurrentLevel() const {
  SlotView* pad = slotView.Get();
  if (!pad) return nullptr;
  auto* resource = dynamic_cast<MachineResource*>(pad->slotResource());
  static const std::vector<MachineResource::LevelData> kNoTable;
  return StationLevelEntry(resource ? resource->levelDatas : kNoTable, pad->slotData().level, *sceneObject(),
                           "ChipMachine", warnedLevel_);
}

}  // namespace park

void engine::FieldTraits<std::shared_ptr<park::MachineResource::IngredientData>>::Save(const std::shared_ptr<Entry>& v,
                                                                                      Json& out, SaveContext& ctx) {
  if (!v) {
    detail::SaveNull(out);
    return;
  }
  FieldTraits<Entry>::Save(*v, out, ctx);
}

bool engine::FieldTraits<std::shared_ptr<park::MachineResource::IngredientData>>::Load(std::shared_ptr<Entry>& v,
                                                                                      const Json& in, LoadContext& ctx,
                                                                                      std::string& err) {
  if (detail::IsNull(in)) {
    v.reset();
    return true;
  }
  auto entry = std::make_shared<Entry>();
  if (!FieldTraits<Entry>::Load(*entry, in, ctx, err)) return false;
  v = std::move(entry);
  return true;
}
