/*
 * Picks a goal object on each drawn frame, moves the world hint onto it and, when the goal is off
 * screen or under a panel, turns an edge arrow toward it. Refresh drives the whole path:
 * ChooseGoal names the goal, the camera projects it to pixels, and PlaceArrow runs when that point
 * is not visible. The results stay in goal_, goalScreen_, goalVisible_ and arrowRect_ for the
 * getters, so those describe the last refresh. PlaceArrow uses goalScreen_ and the arrow without
 * checking them, so Refresh must set and test them first.
 */
#include "game/meta/guide.hpp"

#include <algorithm>
#include <cmath>

#include "engine/app/app.hpp"
#include "engine/platform/screen.hpp"
#include "engine/reflect/registry.hpp"
#include "engine/render/camera.hpp"
#include "engine/scene/scene.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/rect_layout.hpp"
#include "engine/ui/ui_system.hpp"
#include "game/characters/bot_slot_view.hpp"
#include "game/core/game.hpp"
#include "game/economy/slot_view.hpp"
#include "game/meta/training.hpp"
#include "game/stacks/character.hpp"
#include "game/stacks/sort_slot.hpp"

namespace park {

// After the camera has followed the player, before the canvases lay out the arrow.
JP_REGISTER_COMPONENT(Guide, 9000);

namespace {

constexpr int kPullSteps = 48;  // tries, from the edge back toward the player, for a free spot
constexpr int kRings = 8;       // then rings around the player, an arrow's half size apart
constexpr int kRingSpots = 12;

bool Inside(const engine::Vec2& p, const engine::Rect& r) { return p.x >= r.x && p.x <= r.xMax() && p.y >= r.y && p.y <= r.yMax(); }

engine::Rect Inflate(const engine::Rect& r, float by) { return engine::Rect(r.x - by, r.y - by, r.width + 2 * by, r.height + 2 * by); }

bool Shown(const engine::SceneObject* o) { return o && o->activeInHierarchy(); }

}  // namespace

void Guide::Describe(engine::Fields& f) {
  f("arrow", arrow);
  f("hint", hint);
  f("margin", margin);
}

bool Guide::ArrowShown() const {
  const engine::RectLayout* a = arrow.Get();
  return a && a->sceneObject()->activeSelf();
}

engine::Rect Guide::ArrowScreenRect() const { return arrowRect_; }

void Guide::OnLateFrame() {
  if (engine::App::Drawing()) Refresh();
}

// The kept object counts only while it is active and still named "Player"; otherwise the scene is
// searched again, on each call until one is found.
engine::SceneObject* Guide::Player() const {
  if (engine::SceneObject* p = player_.Get(); p && p->activeInHierarchy() && p->name == "Player") return p;
  engine::Scene* s = scene();
  player_ = s ? s->Find("Player") : nullptr;
  return player_.Get();
}

bool Guide::PlayerCarries() const {
  engine::SceneObject* player = Player();
  const Character* c = player ? player->GetComponent<Character>() : nullptr;
  const SortSlot* stack = c ? c->sortSlot.Get() : nullptr;
  return stack && stack->ObjectCount() > 0;
}

// Station and employee pads compete in one search. A cost of 0 or less means nothing is left to
// pay, and equal costs keep the first found: with a balance of 100 and costs 80, 50, 120, 50, the
// first 50 wins.
engine::SceneObject* Guide::NextAffordablePurchase() const {
  engine::Scene* s = scene();
  Game* game = Game::Instance();
  if (!s || !game) return nullptr;
  const SecuredDouble balance = game->gameData.money;
  engine::SceneObject* best = nullptr;
  SecuredDouble bestCost(0.0);
  auto consider = [&](engine::SceneObject* trigger, const SecuredDouble& cost) {
    if (!Shown(trigger) || cost <= 0 || cost > balance) return;
    if (!best || cost < bestCost) {
      best = trigger;
      bestCost = cost;
    }
  };
  for (SlotView* pad : s->FindObjectsOfType<SlotView>()) consider(pad->upgrade.Get(), pad->Cost());
  for (BotSlotView* pad : s->FindObjectsOfType<BotSlotView>()) consider(pad->buy.Get(), pad->Cost());
  return best;
}

engine::SceneObject* Guide::ChooseGoal() const {
  if (Training* t = Training::Instance(); t && !t->Completed) {
    const int step = t->questNumber;
    if (step >= 0 && step < static_cast<int>(t->_points.size())) {
      engine::SceneObject* marker = t->_points[static_cast<std::size_t>(step)].Get();
      return Shown(marker) ? marker : nullptr;
    }
    // An unfinished tutorial with no marker for its step gives no goal at all, so purchases are
    // not suggested in the middle of it.
    return nullptr;
  }
  if (PlayerCarries()) return nullptr;
  return NextAffordablePurchase();
}

void Guide::Refresh() {
  engine::SceneObject* goal = ChooseGoal();
  goal_ = goal;
  const bool tutorial = Training::Instance() && !Training::Instance()->Completed;
  if (engine::SceneObject* h = hint.Get()) {
    const bool show = goal && !tutorial;
    if (show) {
      const engine::Vec3 at = goal->transform().position();
      // Only x and z follow the goal; the hint keeps the height it was placed at.
      h->transform().SetPosition(engine::Vec3(at.x, h->transform().position().y, at.z));
    }
    if (h->activeSelf() != show) h->SetActive(show);
  }

  engine::Camera* cam = engine::Camera::Main();
  engine::RectLayout* a = arrow.Get();
  engine::Scene* s = scene();
  if (!goal || !cam || !s) {
    goalVisible_ = false;
    if (a && a->sceneObject()->activeSelf()) a->sceneObject()->SetActive(false);
    return;
  }
  const engine::Vec3 sp = cam->WorldToScreenPoint(goal->transform().position());
  goalScreen_ = engine::Vec2(sp.x, sp.y);
  // Turns the margin into real pixels. At twice the default density a margin of 12 becomes 24;
  // below the default it stays 12, and above four times it stops growing.
  const float density = std::clamp(engine::Screen::dpi() / engine::Screen::kDefaultDpi, 1.0f, 4.0f);
  const float pad = std::max(0.0f, margin) * density;
  const float w = static_cast<float>(engine::Screen::width()), h = static_cast<float>(engine::Screen::height());
  const std::vector<engine::Rect> panels = engine::UiSystem::PanelRects(*s);
  // Visible means not behind the camera, inside the screen shrunk by pad, and outside each panel
  // grown by pad. A goal that merely touches an edge therefore still gets the arrow.
  goalVisible_ = sp.z >= 0 && Inside(goalScreen_, engine::Rect(pad, pad, w - 2 * pad, h - 2 * pad)) &&
                 std::none_of(panels.begin(), panels.end(), [&](const engine::Rect& r) { return Inside(goalScreen_, Inflate(r, pad)); });
  // Checked only here so that goalVisible_ is right even when no arrow is assigned.
  if (!a) return;
  if (goalVisible_) {
    if (a->sceneObject()->activeSelf()) a->sceneObject()->SetActive(false);
    return;
  }
  PlaceArrow(panels, pad);
}

void Guide::PlaceArrow(const std::vector<engine::Rect>& panels, float pad) {
  engine::RectLayout* a = arrow.Get();
  engine::Canvas* canvas = a->rootCanvas();
  const float scale = canvas ? canvas->ScaleFactor() : 1.0f;
  // Canvas units become pixels here, because panels, goal and screen size are all in pixels.
  const engine::Vec2 size = a->rect().size() * scale;
  // The arrow turns, so it keeps clear by its diagonal.
  const float half = 0.5f * std::sqrt(size.x * size.x + size.y * size.y);
  const float w = static_cast<float>(engine::Screen::width()), h = static_cast<float>(engine::Screen::height());
  const engine::Vec2 lo(pad + half, pad + half), hi(w - pad - half, h - pad - half);
  // Keeps the arrow's centre where the whole arrow fits. In a window too small for that, lo passes
  // hi, which std::clamp does not allow, so the middle is taken: width 100, pad 12 and half 40
  // give lo 52, hi 48 and x 50.
  auto clampIn = [&](engine::Vec2 p) {
    return engine::Vec2(lo.x <= hi.x ? std::clamp(p.x, lo.x, hi.x) : w * 0.5f, lo.y <= hi.y ? std::clamp(p.y, lo.y, hi.y) : h * 0.5f);
  };

  // From where the player stands (the camera keeps the player near the middle).
  engine::Vec2 from(w * 0.5f, h * 0.5f);
  if (engine::SceneObject* player = Player())
    if (engine::Camera* cam = engine::Camera::Main()) {
      const engine::Vec3 pp = cam->WorldToScreenPoint(player->transform().position());
      from = engine::Vec2(pp.x, pp.y);
    }
  // The player's point may itself lie off screen; starting inside the limits keeps the fractions
  // below from going negative on a screen with room for the arrow.
  from = clampIn(from);
  const engine::Vec2 to = goalScreen_;
  // The farthest point of the way from the player to the goal that stays inside the screen.
  float t = 1;
  // Each axis gives the fraction of the way at which its limit is met, and the smaller wins. From
  // x 200 to 1000 with hi 600, t is 400 / 800 = 0.5; if y allows only 0.3, t is 0.3.
  for (int axis = 0; axis < 2; ++axis) {
    const float d = to[axis] - from[axis];
    if (d > 0 && to[axis] > hi[axis]) t = std::min(t, (hi[axis] - from[axis]) / d);
    if (d < 0 && to[axis] < lo[axis]) t = std::min(t, (lo[axis] - from[axis]) / d);
  }
  // Needed when lo exceeds hi: from 50 toward 100 with hi 48 gives a negative fraction, which
  // becomes 0.
  t = std::clamp(t, 0.0f, 1.0f);
  const engine::Vec2 edge = clampIn(from + (to - from) * t);
  auto blocked = [&](const engine::Vec2& p) {
    const engine::Rect box(p.x - half, p.y - half, 2 * half, 2 * half);
    return std::any_of(panels.begin(), panels.end(), [&](const engine::Rect& r) { return Inflate(r, pad).Overlaps(box); });
  };
  // If both searches below fail, the arrow stands at the player's point, panels or not.
  engine::Vec2 at = from;
  bool found = false;
  // Step 0 is the edge point and step 48 the player's point, so the first free spot is the one
  // nearest the goal.
  for (int i = 0; i <= kPullSteps && !found; ++i) {
    const engine::Vec2 p = edge + (from - edge) * (static_cast<float>(i) / kPullSteps);
    if (!blocked(p)) {
      at = p;
      found = true;
    }
  }
  // The whole way is under panels (a small window, crowded by the HUD): the free spot nearest
  // the player, in rings around it, the side toward the goal first.
  const float heading = std::atan2(to.y - from.y, to.x - from.x);
  for (int ring = 1; ring <= kRings && !found; ++ring)
    for (int k = 0; k < kRingSpots && !found; ++k) {
      const int turn = (k + 1) / 2 * (k % 2 == 0 ? 1 : -1);  // 0, +1, -1, +2, -2, ...
      // The twelve spots lie 30 degrees apart: k = 3 gives turn -2, or 60 degrees off the heading,
      // and k = 11 gives -6, straight away from the goal.
      const float angle = heading + static_cast<float>(turn) * (6.2831853f / kRingSpots);
      const engine::Vec2 p = clampIn(from + engine::Vec2(std::cos(angle), std::sin(angle)) * (static_cast<float>(ring) * half));
      if (!blocked(p)) {
        at = p;
        found = true;
      }
    }
  engine::Vec2 dir = to - at;
  // An arrow standing on the goal's own point has no direction to it, so the line from the player
  // is used instead.
  if (dir.x * dir.x + dir.y * dir.y < 1e-6f) dir = to - from;
  // The arrow's picture points up at angle 0, hence the 90 degrees taken off: a goal straight to
  // the right gives 0 - 90 = -90.
  const float degrees = std::atan2(dir.y, dir.x) * 57.29578f - 90.0f;

  // Anchored at the parent's zero corner with a central pivot, so the anchored position is the
  // arrow's centre. Pixels go back to canvas units: x 600 at scale 2 becomes 300.
  a->anchorMin = a->anchorMax = engine::Vec2(0, 0);
  a->pivot = engine::Vec2(0.5f, 0.5f);
  a->SetAnchoredPosition(at / scale);
  a->transform()->SetLocalEulerAngles(engine::Vec3(0, 0, degrees));
  // The square that holds the arrow at whatever angle it is turned, so it is larger than the arrow
  // as drawn.
  arrowRect_ = engine::Rect(at.x - half, at.y - half, 2 * half, 2 * half);
  if (!a->sceneObject()->activeSelf()) a->sceneObject()->SetActive(true);
}

}  // namespace park
