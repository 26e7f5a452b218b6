/*
 * Flies pooled bill images along a curve to the counter this component sits on. Launch turns a
 * world point into a position on the counter, takes a bill from TakeBill and starts a tween that
 * places it each step. When the tween completes, the bill is switched off, which returns it to the
 * pool, and Pulse swells the counter. A bill's active flag is thus what marks it as flying, for
 * both Flying and TakeBill.
 */
#include "game/stacks/bill_flight.hpp"

#include <algorithm>
#include <string>

#include "engine/app/app.hpp"
#include "engine/app/shown.hpp"
#include "engine/reflect/registry.hpp"
#include "engine/render/camera.hpp"
#include "engine/scene/enabled_list.hpp"
#include "engine/scene/scene.hpp"
#include "engine/tween/tween.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_layout.hpp"

namespace park {

JP_REGISTER_COMPONENT(BillFlight);

void BillFlight::Describe(engine::Fields& f) {
  f("flightTime", flightTime);
  f("arcHeight", arcHeight);
  f("maxFlying", maxFlying);
  f("billSize", billSize);
  f("billColor", billColor);
  f("pulse", pulse);
  f("pulseTime", pulseTime);
}

void BillFlight::OnEnabled() { engine::EnabledList<BillFlight>::Add(this); }
void BillFlight::OnDisabled() { engine::EnabledList<BillFlight>::Remove(this); }

BillFlight* BillFlight::Instance() {
  if (!engine::App::HasCurrent()) return nullptr;
  std::vector<BillFlight*> all = engine::EnabledList<BillFlight>::InScene(engine::App::Current().scene());
  return all.empty() ? nullptr : all.front();
}

int BillFlight::Flying() const {
  return static_cast<int>(std::count_if(bills_.begin(), bills_.end(), [](const engine::Ref<engine::SceneObject>& b) { return b && b->activeSelf(); }));
}

engine::SceneObject* BillFlight::TakeBill() {
  // Dropping dead references first makes the plain dereference in the loop valid and frees their
  // places under maxFlying.
  std::erase_if(bills_, [](const engine::Ref<engine::SceneObject>& b) { return !b; });
  for (const auto& b : bills_)
    if (!b->activeSelf()) {
      b->SetActive(true);
      return b.Get();
    }
  // Reached only when every pooled bill is active, so the list's size equals the number in flight
  // here.
  if (static_cast<int>(bills_.size()) >= maxFlying || !scene()) return nullptr;
  engine::SceneObject* bill = scene()->CreateObject("FlyingBill", transform());
  auto* rect = bill->AddComponent<engine::RectLayout>();
  rect->SetSizeDelta(billSize);
  bill->AddComponent<engine::Image>()->color = billColor;
  bills_.push_back(bill);
  return bill;
}

void BillFlight::Pulse() {
  pulse_.Kill(true);
  // With a pulseTime of zero or less no new swell starts, though a running one has still been
  // ended.
  if (pulseTime > 0) pulse_ = engine::Tween::PunchScale(transform(), pulse, pulseTime);
}

bool BillFlight::Launch(const engine::Vec3& world) {
  if (!engine::FramesShown() || flightTime <= 0) return false;
  const engine::Camera* cam = engine::Camera::Main();
  auto* counter = GetComponent<engine::RectLayout>();
  if (!cam || !counter) return false;
  const engine::Vec3 screen = cam->WorldToScreenPoint(world);
  engine::Vec2 local;
  if (screen.z <= 0 || !counter->ScreenPointToLocal(engine::Vec2(screen.x, screen.y), local)) return false;
  // Taken only after every other check has passed, because TakeBill activates the bill and a
  // refusal after it would leave one showing without a tween to switch it off.
  engine::SceneObject* bill = TakeBill();
  if (!bill) return false;

  // Bill positions are offsets from the counter's middle, where a centred child sits.
  const engine::Vec2 start = local - counter->rect().center();
  const engine::Vec2 end{0, 0};
  // Successive bills bend left, not at all and right, so a stream of them fans out.
  const float side = (static_cast<float>(launches_++ % 3) - 1.0f) * arcHeight * 0.45f;
  // The control point of a quadratic curve, not a point on it. From start (-400, -300) with
  // arcHeight 220 and side -99 it is (-299, 70); the curve itself gets at most half of that
  // offset, 110 in height, at e = 0.5.
  const engine::Vec2 bend = (start + end) * 0.5f + engine::Vec2(side, arcHeight);
  const float turn = side >= 0 ? 300.0f : -300.0f;
  engine::Ref<engine::SceneObject> ref(bill);
  engine::Ref<BillFlight> self(this);
  auto place = [ref, start, bend, end, turn](float u) {
    engine::SceneObject* b = ref.Get();
    if (!b) return;
    // Slow out of the pile, fast into the counter.
    const float e = u * u;
    const engine::Vec2 p = (1 - e) * (1 - e) * start + 2 * (1 - e) * e * bend + e * e * end;
    if (auto* r = b->GetComponent<engine::RectLayout>()) r->SetAnchoredPosition(p);
    b->transform().SetLocalEulerAngles(engine::Vec3(0, 0, turn * e));
    // Shrinks from full size to 0.6 on arrival.
    b->transform().SetLocalScale(engine::Vec3(1.0f - 0.4f * e));
  };
  // A reused bill still has the position, turn and scale of its last arrival, so it is put at the
  // start before the tween's first step.
  place(0);
  engine::Tween::Value(engine::Ref<engine::Object>(bill), 0, 1, flightTime, place).SetEase(engine::Ease::Linear).OnComplete([ref, self] {
    // Bill and counter are checked separately, as either may be gone by the time the flight ends.
    if (engine::SceneObject* b = ref.Get()) b->SetActive(false);
    if (BillFlight* owner = self.Get()) owner->Pulse();
  });
  return true;
}

}  // namespace park
