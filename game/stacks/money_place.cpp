/*
 * Collecting runs from the zone timer through Put, which unstacks the top bill, sends it flying,
 * credits its value and calls Pop for the text. Pop remembers the last text, its running sum, the
 * time of its latest bill and a sideways counter, and from these either extends that text or
 * places a new one. Add fills the same pile.
 */
#include "game/stacks/money_place.hpp"

#include <iterator>
#include <string>

#include "engine/app/time.hpp"
#include "engine/core/log.hpp"
#include "engine/reflect/registry.hpp"
#include "engine/scene/scene.hpp"
#include "engine/tween/tween.hpp"
#include "game/core/game.hpp"
#include "game/core/game_resource.hpp"
#include "game/core/park_context.hpp"
#include "game/stacks/character.hpp"
#include "game/stacks/money_value.hpp"
#include "game/stacks/sort_object.hpp"
#include "game/stacks/sort_slot.hpp"
#include "game/stacks/text_effect.hpp"
#include "game/stacks/zone_timer.hpp"

namespace park {

JP_REGISTER_COMPONENT(MoneyPlace);

namespace {
constexpr float kThrowTime = 0.3f;
constexpr double kShrinkTime = 0.6;
const engine::Vec3 kTextOffset{0, 1, 0};
// A bill within this many seconds of the last one adds to its text.
constexpr double kMergeSeconds = 0.4;
// How long a text stays in the way of the next one (it rises for a second).
constexpr double kCrowdSeconds = 1.0;
// Sideways places of successive texts, in metres.
constexpr float kSideSteps[] = {0.0f, 0.45f, -0.45f};
}  // namespace

void MoneyPlace::Describe(engine::Fields& f) {
  f("sortSlot", sortSlot);
  f("timeRate", timeRate);
  f("timeCount", timeCount);
}

void MoneyPlace::OnZoneStay(engine::Collider& other) {
  if (!ZoneTimerStep()) return;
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
  // The shrink lasts twice as long as the flight, so the bill is destroyed before the shrink ends.
  engine::Tween::Scale(bill->transform(), engine::Vec3(0), kShrinkTime);
  scene()->Destroy(bill->sceneObject(), kThrowTime);

  MoneyValue* money = bill->GetComponent<MoneyValue>();
  // A bill without a value still flies off and is destroyed, but adds no money, text or sound.
  if (!money) return;
  const SecuredDouble value = money->value;
  // Credited at once, while the bill is still in flight.
  if (Game* game = Game::Instance()) game->gameData.AddMoney(value);
  else engine::Log::Error("[MoneyPlace] No Game manager: a collected bill was lost");

  Pop(target, value);
  if (ParkContext* park = ParkContext::Of(*this)) park->PlayGetMoneySound(transform()->position());
}

void MoneyPlace::Pop(engine::SceneObject* target, const SecuredDouble& value) {
  const double now = engine::Time::time();
  // The window slides with every bill: bills at 0.0, 0.3 and 0.6 s share one text, while one at
  // 1.1 s comes 0.5 s after the last and starts another. A text that no longer exists is not
  // extended.
  if (TextEffect* last = pop_.Get(); last && now - popAt_ <= kMergeSeconds) {
    popValue_ = popValue_ + value;
    popAt_ = now;
    last->SetContent("+" + popValue_.Round().FormattedString());
    return;
  }
  std::shared_ptr<GameResource> catalogue = GameResource::Instance();
  engine::SceneObject* textTemplate = catalogue ? catalogue->textEffect.Get() : nullptr;
  if (!textTemplate) {
    // Warns once per pile; otherwise every collected bill would log it again.
    if (!warnedText_) {
      warnedText_ = true;
      engine::Log::Warning("[MoneyPlace] The resource catalogue has no floating text template");
    }
    return;
  }
  // Counted from the last bill, not from the text's start. New texts at 10.0, 10.6 and 11.2 s get
  // counters 0, 1 and 2, so they stand at 0, 0.45 and -0.45; a gap above one second returns to the
  // middle.
  pops_ = pop_ && now - popAt_ <= kCrowdSeconds ? pops_ + 1 : 0;
  const float side = kSideSteps[static_cast<std::size_t>(pops_) % std::size(kSideSteps)];
  engine::SceneObject* text = scene()->Instantiate(*textTemplate, target->transform().position() + kTextOffset + engine::Vec3(side, 0, 0),
                                                   textTemplate->transform().rotation());
  TextEffect* effect = text ? text->GetComponent<TextEffect>() : nullptr;
  // Null when no text came up, so the next bill tries a new one instead of merging.
  pop_ = effect;
  popValue_ = value;
  popAt_ = now;
  if (effect) effect->Initialize("+" + value.Round().FormattedString());
}

}  // namespace park
