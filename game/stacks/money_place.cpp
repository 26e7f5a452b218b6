#include "game/stacks/money_place.hpp"

#include <string>

#include "engine/core/log.hpp"
#include "engine/reflect/registry.hpp"
#include "engine/scene/scene.hpp"
#include "engine/tween/tween.hpp"
#include "game/characters/character.hpp"
#include "game/core/game.hpp"
#include "game/core/game_resource.hpp"
#include "game/economy/park_links.hpp"
#include "game/production/text_effect.hpp"
#include "game/stacks/money_value.hpp"
#include "game/stacks/sort_object.hpp"
#include "game/stacks/sort_slot.hpp"
#include "game/stacks/zone_timer.hpp"

namespace park {

JP_REGISTER_COMPONENT(MoneyPlace);

namespace {
constexpr float kThrowTime = 0.3f;
constexpr double kShrinkTime = 0.6;
const engine::Vec3 kTextOffset{0, 1, 0};
}  // namespace

void MoneyPlace::Describe(engine::Fields& f) {
  f("sortSlot", sortSlot);
  f("timeRate", timeRate);
  f("timeCount", timeCount);
}

void MoneyPlace::OnZoneStay(engine::Collider& other) {
  if (!ZoneTimerStep(timeCount, timeRate)) return;
  Character* character = CharacterOn(other);
  if (!character) return;
  if (SortSlot* stack = character->sortSlot.Get()) Put(stack->sceneObject());
}

void MoneyPlace::Add(SortObject* bill) {
  if (!bill) return;
  if (SortSlot* pile = sortSlot.Get()) pile->AddObject(bill);
  else engine::Log::Warning("[MoneyPlace] " + sceneObject()->Path() + " has no stack: the bill was not added");
}

void MoneyPlace::Put(engine::SceneObject* target) {
  SortSlot* pile = sortSlot.Get();
  if (!pile || !target) return;
  SortObject* bill = pile->EndObject();
  if (!bill) return;
  pile->RemoveObject(bill);

  bill->MoveToWorldPosition(target, kThrowTime);
  engine::Tween::Scale(bill->transform(), engine::Vec3(0), kShrinkTime);
  scene()->Destroy(bill->sceneObject(), kThrowTime);

  MoneyValue* money = bill->GetComponent<MoneyValue>();
  if (!money) return;
  const SecuredDouble value = money->value;
  if (Game* game = Game::Instance()) game->gameData.AddMoney(value);
  else engine::Log::Error("[MoneyPlace] No Game manager: a collected bill was lost");

  std::shared_ptr<GameResource> catalogue = GameResource::Instance();
  engine::SceneObject* textTemplate = catalogue ? catalogue->textEffect.Get() : nullptr;
  if (textTemplate) {
    engine::SceneObject* text = scene()->Instantiate(*textTemplate, target->transform().position() + kTextOffset,
                                                     textTemplate->transform().rotation());
    if (TextEffect* effect = text ? text->GetComponent<TextEffect>() : nullptr)
      effect->Initialize("+" + value.Round().FormattedString());
  } else if (!warnedText_) {
    warnedText_ = true;
    engine::Log::Warning("[MoneyPlace] The resource catalogue has no floating text template");
  }
  ParkLinks::PlayGetMoneySound(transform()->position());
}

}  // namespace park
