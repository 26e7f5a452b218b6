/*
 * Runs a pad's spending as coroutines: a character entering the zone starts one, which waits until
 * the character has stood still, then repeats bill, delay, pop and onClick. Leaving the zone,
 * disabling the pad or calling StopSpend ends all of them. The balance is only read here; the
 * onClick actions do the paying.
 */
#include "game/economy/money_effect.hpp"

#include <algorithm>

#include "engine/app/time.hpp"
#include "engine/core/random.hpp"
#include "engine/reflect/registry.hpp"
#include "engine/scene/scene.hpp"
#include "engine/tween/tween.hpp"
#include "game/core/game.hpp"
#include "game/core/park_context.hpp"
#include "game/stacks/character.hpp"
#include "game/stacks/mover.hpp"
#include "game/stacks/zone_timer.hpp"

namespace park {

JP_REGISTER_COMPONENT(MoneyEffect);

namespace {

// The player has money to spend: the balance, rounded, is above 0.
bool HasMoney() {
  Game* game = Game::Instance();
  return game && game->gameData.money.Round() > 0;
}

}  // namespace

void MoneyEffect::Describe(engine::Fields& f) {
  f("moneyPrefab", moneyPrefab);
  f("offset", offset);
  f("timeGenRate", timeGenRate);
  f("standStillSeconds", standStillSeconds);
  f("timeMove", timeMove);
  f("acYUp", acYUp);
  f("acYDown", acYDown);
  f("onClick", onClick);
  f("scaleFirst", scaleFirst);
  f.Action("StopSpend", &MoneyEffect::StopSpend);
}

// Replaces whatever scaleFirst held before, so the scale in the scene is the one each pop returns
// to.
void MoneyEffect::OnStart() { scaleFirst = transform()->localScale(); }

void MoneyEffect::OnZoneEnter(engine::Collider& other) {
  Character* character = CharacterOn(other);
  if (!character) return;
  spends_.push_back(StartRoutine(Spend(engine::Ref<Character>(character))));
}

void MoneyEffect::OnZoneExit(engine::Collider&) { StopSpend(); }

void MoneyEffect::OnDisabled() { StopSpend(); }

// The generation goes up as well because a stop can come from onClick, while Spend is still in the
// middle of its own step; it compares its copy afterwards and returns.
void MoneyEffect::StopSpend() {
  stopGeneration_++;
  for (engine::RoutineId id : spends_) StopRoutine(id);
  spends_.clear();
}

// Asks the scene instead of taking the list's size: a routine that ended because its character is
// gone keeps its id in the list until the next stop.
std::size_t MoneyEffect::SpendCount() const {
  engine::Scene* s = scene();
  if (!s) return 0;
  return static_cast<std::size_t>(
      std::count_if(spends_.begin(), spends_.end(), [s](engine::RoutineId id) { return s->routines().IsRunning(id); }));
}

engine::Routine MoneyEffect::Spend(engine::Ref<Character> character) {
  const std::uint64_t generation = stopGeneration_;
  float stillFor = 0;
  for (;;) {
    // Resolved anew on each pass, since the character may be destroyed during a wait.
    Character* who = character.Get();
    if (!who) co_return;
    const Mover* mover = who->GetComponent<Mover>();
    const bool still = mover && mover->IsStill();
    if (!still) stillFor = 0;
    // A pad the tutorial does not point at yet takes nothing, and shows no money flying in.
    ParkContext* park = ParkContext::Of(*this);
    const bool mayPay = !park || park->TrainingLetsPay(*sceneObject());
    // Only movement resets the wait. Without money or permission the still time goes on adding up,
    // so the first bill can fly as soon as those are met. With a wait of 0.5 and frames of 0.125
    // seconds, four still frames are enough.
    if (!(HasMoney() && still && mayPay) || stillFor < standStillSeconds) {
      co_await engine::NextFrame();
      // The frame just waited counts when the character stood through it.
      const Character* after = character.Get();
      const Mover* m = after ? after->GetComponent<Mover>() : nullptr;
      if (still && m && m->IsStill()) stillFor += engine::Time::deltaTime();
      continue;
    }
    FlyBill(who->transform()->position());
    // Stillness is not checked again until the next pass, so a bill already in the air still runs
    // the actions if the character moves. stillFor is kept, so the next bill follows without a new
    // wait.
    co_await engine::Seconds(timeGenRate);
    Pop();
    onClick.Invoke();
    if (ParkContext* p = ParkContext::Of(*this)) p->PlayGetMoneySound(transform()->position());
    // The actions may have completed a purchase, which stops this routine: no bill after that.
    if (generation != stopGeneration_) co_return;
  }
}

void MoneyEffect::FlyBill(const engine::Vec3& targetPosition) {
  engine::SceneObject* prefab = moneyPrefab.Get();
  engine::Scene* s = scene();
  // Without a prefab no bill is shown, but Spend carries on and the actions still run.
  if (!prefab || !s) return;
  engine::SceneObject* bill = s->Instantiate(*prefab, targetPosition + offset, engine::QuatIdentity());
  if (!bill) return;
  engine::Transform* t = &bill->transform();
  const engine::Vec3 to = transform()->position();
  engine::Tween::MoveAxis(t, 0, to.x, timeMove);
  engine::Tween::MoveAxis(t, 2, to.z, timeMove);
  engine::Tween::MoveAxis(t, 1, to.y, timeMove).SetCurve(targetPosition.y < to.y ? acYUp : acYDown);
  s->Destroy(bill, timeMove);
  // The bill starts at a random tilt and turns level by the time it lands.
  t->SetEulerAngles(engine::Vec3(static_cast<float>(engine::Random::Range(0, 360)),
                                 static_cast<float>(engine::Random::Range(0, 360)),
                                 static_cast<float>(engine::Random::Range(0, 360))));
  engine::Tween::Rotate(t, engine::QuatIdentity(), timeMove);
}

void MoneyEffect::Pop() {
  engine::Transform* t = transform();
  engine::Ref<engine::Transform> self(t);
  // The pad may be destroyed before the tween ends, so the callback holds a Ref and checks it.
  const engine::Vec3 rest = scaleFirst;
  // Scales from the resting size, not the current one: pops can overlap at short periods, and 1
  // would otherwise grow to 1.2, then 1.44.
  engine::Tween::Scale(t, rest * kPopScale, kPopTime).OnComplete([self, rest] {
    if (engine::Transform* pad = self.Get()) pad->SetLocalScale(rest);
  });
}

}  // namespace park
