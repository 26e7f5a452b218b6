#include "sim/autopilot.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "engine/engine.hpp"
#include "engine/input/scripted_input_source.hpp"
#include "engine/physics/collider.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/rect_layout.hpp"
#include "engine/ui/ui_system.hpp"
#include "game/characters/bot_slot_view.hpp"
#include "game/characters/player_mover.hpp"
#include "game/core/game.hpp"
#include "game/core/park_context.hpp"
#include "game/economy/slot_view.hpp"
#include "game/meta/daily_quest.hpp"
#include "game/meta/training.hpp"
#include "game/production/box_factory.hpp"
#include "game/production/chip_factory.hpp"
#include "game/production/chip_machine.hpp"
#include "game/stacks/agent_path.hpp"
#include "game/stacks/character.hpp"
#include "game/stacks/destroy_sort_object.hpp"
#include "game/stacks/get_object_place.hpp"
#include "game/stacks/money_place.hpp"
#include "game/stacks/money_value.hpp"
#include "game/stacks/object_type.hpp"
#include "game/stacks/place_factory.hpp"
#include "game/stacks/sort_object.hpp"
#include "game/stacks/sort_slot.hpp"
#include "game/ui/ripple_button.hpp"

namespace park {
namespace {

// How far the virtual finger leans from where it pressed. The player walks the way the finger
// lies from a point that trails it at this distance, so a lean of just that length leaves the
// point where the press put it: every new lean walks its own way, not a blend with the last one.
constexpr float kDragPixels = PlayerMover::kAnchorTrail;
constexpr double kDecidePeriod = 0.25;   // seconds between fresh decisions while walking
constexpr double kStuckSeconds = 4.0;    // no progress for this long: choose something else
constexpr double kPopupPeriod = 0.5;     // seconds between looks at the popups
constexpr double kQuestPeriod = 90.0;    // seconds between looks at the quest board
constexpr int kTapFinger = 1;
constexpr int kFirstCarryingStep = 2;    // the tutorial's step "pick up boxes"
constexpr int kTakeChipsStep = 3;        // the tutorial's step "take the chips"
constexpr int kHighPile = 12;            // bills on one pile that are worth a detour
constexpr double kPathPeriod = 0.2;       // seconds between two path queries for one goal
constexpr double kRescanSeconds = 2.0;      // how old a list of stations may get
constexpr double kUnreachableSeconds = 30.0;  // how long a station out of reach is left alone

// What a player taps on a popup, most wanted first; other buttons are left alone.
int TapRank(const std::string& name) {
  static const char* const kOrder[] = {"Claim", "AllQuests", "Ok", "Confirm", "Close"};
  for (int i = 0; i < static_cast<int>(std::size(kOrder)); ++i)
    if (name == kOrder[i]) return i;
  return -1;
}

bool IsSelfOrBelow(const engine::SceneObject* hit, const engine::SceneObject* obj) {
  for (int depth = 0; hit && depth < 64; ++depth) {
    if (hit == obj) return true;
    const engine::Transform* up = hit->transform().parent();
    hit = up ? up->sceneObject() : nullptr;
  }
  return false;
}

bool Active(const engine::Component* c) { return c && c->isActiveAndEnabled(); }

int CountOfType(const SortSlot* slot, IngredientType type) {
  if (!slot) return 0;
  int n = 0;
  for (SortObject* o : slot->SortObjects()) n += ObjectType::IsOfType(o, type);
  return n;
}

int NeedOf(const ChipMachine& m, IngredientType type) {
  int n = 0;
  for (auto& d : m.IngredientDatas())
    if (d && d->ingredientType == type) n += std::max(0, d->count);
  return n;
}

float FlatDistance(const engine::Vec3& a, const engine::Vec3& b) {
  engine::Vec2 d(a.x - b.x, a.z - b.z);
  return std::sqrt(d.x * d.x + d.y * d.y);
}

}  // namespace

Autopilot::Autopilot(engine::App& app) : app_(app) {
  input_ = &app_.input().UseScripted();
  const char* trace = std::getenv("JP_AUTOPILOT_TRACE");
  trace_ = trace && *trace == '1';
}

Autopilot::~Autopilot() = default;

engine::Vec3 Autopilot::PlayerPosition() const {
  return player_ ? player_->transform().position() : engine::Vec3(0);
}

void Autopilot::LetGo() {
  if (fingerDown_) input_->Up(0);
  fingerDown_ = false;
}

void Autopilot::SteerTowards(const engine::Vec3& world) {
  engine::Camera* cam = engine::Camera::Main();
  if (!cam || !player_) return;
  engine::Vec3 from = PlayerPosition();
  // Follow the walkable path: aim at its first corner that is not where we stand. The path is
  // asked for again a few times a second, or at once for a new goal.
  const double now = app_.time().time;
  if (now >= pathAt_ || FlatDistance(world, pathGoal_) > 0.05f) {
    pathAt_ = now + kPathPeriod;
    pathGoal_ = world;
    corners_.clear();
    if (app_.nav().HasMesh() && app_.nav().CalculatePath(from, world, corners_) == engine::NavPathStatus::Invalid) corners_.clear();
  }
  // Corners reached since the path was asked for are passed by.
  engine::Vec3 aim = world;
  for (std::size_t i = 0; i < corners_.size(); ++i)
    if (FlatDistance(corners_[i], from) > 0.5f) {
      aim = corners_[i];
      corners_.erase(corners_.begin(), corners_.begin() + static_cast<std::ptrdiff_t>(i));
      break;
    }
  engine::Vec3 a = cam->WorldToScreenPoint(from);
  engine::Vec3 b = cam->WorldToScreenPoint(aim);
  engine::Vec2 dir(b.x - a.x, b.y - a.y);
  float len = std::sqrt(dir.x * dir.x + dir.y * dir.y);
  if (!(len > 1e-3f)) return;
  dir /= len;
  engine::Vec2 centre(static_cast<float>(engine::Screen::width()) * 0.5f, static_cast<float>(engine::Screen::height()) * 0.5f);
  if (!fingerDown_) {
    anchor_ = centre;
    input_->Down(anchor_, 0, true);
    fingerDown_ = true;
    return;
  }
  input_->Move(anchor_ + dir * kDragPixels, 0);
}

template <class T>
std::vector<T*> Autopilot::All() {
  const double now = app_.time().time;
  Scan& scan = scans_[std::type_index(typeid(T))];
  if (scan.at < 0 || now - scan.at >= kRescanSeconds) {
    scan.at = now;
    scan.found.clear();
    for (T* c : app_.scene().FindObjectsOfType<T>(true)) scan.found.emplace_back(static_cast<engine::Component*>(c));
  }
  std::vector<T*> out;
  out.reserve(scan.found.size());
  for (const auto& ref : scan.found)
    if (engine::Component* c = ref.Get()) out.push_back(static_cast<T*>(c));
  return out;
}

bool Autopilot::Reachable(engine::SceneObject* obj) const {
  const double now = app_.time().time;
  for (const Unreachable& u : unreachable_)
    if (u.object.Get() == obj && now < u.until) return false;
  return true;
}

bool Autopilot::CheckPath(engine::SceneObject* obj, const engine::Vec3& point, float tolerance) {
  if (!app_.nav().HasMesh() || !player_) return true;
  const double now = app_.time().time;
  std::erase_if(unreachable_, [&](const Unreachable& u) { return !u.object || now >= u.until; });
  std::vector<engine::Vec3> corners;
  engine::NavPathStatus status = app_.nav().CalculatePath(PlayerPosition(), point, corners);
  // A partial path ends short of the goal; the station's zone may still be reached from its end.
  bool reaches = status == engine::NavPathStatus::Complete ||
                 (status == engine::NavPathStatus::Partial && !corners.empty() && FlatDistance(corners.back(), point) <= tolerance);
  if (!reaches) unreachable_.push_back({engine::Ref<engine::SceneObject>(obj), now + kUnreachableSeconds});
  return reaches;
}

bool Autopilot::Decide(Target& out) {
  Game* game = Game::Instance();
  if (!game) return false;
  Character* me = player_ ? player_->GetComponent<Character>() : nullptr;
  if (!me) return false;
  SortSlot* carried = me->sortSlot.Get();
  int boxes = CountOfType(carried, IngredientType::Box);
  int chips = CountOfType(carried, IngredientType::Chip);
  int cards = CountOfType(carried, IngredientType::Card);
  double balance = game->gameData.money.Value();
  engine::Vec3 here = PlayerPosition();

  auto aimAt = [&](engine::SceneObject* obj, float stand, const char* why) {
    engine::Collider* zone = StationZone(obj);
    if (!zone) return false;
    engine::Bounds b = zone->bounds();
    // The zone's open spot: a station's body covers part of its zone.
    const engine::Vec3 spot = ApproachPoint(zone, b.center());
    if (!CheckPath(obj, spot, std::max(1.5f, std::max(b.extents().x, b.extents().z) + 0.5f))) return false;
    out.object = obj;
    out.isPad = false;
    out.point = spot;
    out.point.y = here.y;
    engine::Vec3 e = b.extents();
    out.arriveRadius = std::clamp(std::min(e.x, e.z) * 0.6f, 0.25f, 1.5f);
    out.standSeconds = stand;
    out.why = why;
    return true;
  };
  auto nearest = [&](auto& list, auto score) {
    using T = std::remove_pointer_t<typename std::decay_t<decltype(list)>::value_type>;
    T* best = nullptr;
    float bestScore = std::numeric_limits<float>::max();
    for (T* c : list) {
      float s = score(c);
      if (s < bestScore) {
        bestScore = s;
        best = c;
      }
    }
    return best;
  };

  // The cheapest purchase that takes money now (during the tutorial only the pad it points at),
  // and whether the money on hand or on the piles pays for it whole.
  engine::SceneObject* padObj = nullptr;
  double cheapest = std::numeric_limits<double>::max();
  ParkContext& park = ParkContext::Of(app_.scene());
  for (auto& ref : game->slotViews) {
    SlotView* v = ref.Get();
    if (!Active(v) || v->IsMaxLevel() || !park.TrainingLetsPay(*v->sceneObject())) continue;
    double cost = v->Cost().Value();
    if (cost > 0 && cost < cheapest && Reachable(v->sceneObject())) {
      cheapest = cost;
      padObj = v->sceneObject();
    }
  }
  for (auto& ref : game->botSlotViews) {
    BotSlotView* v = ref.Get();
    if (!Active(v) || v->botData().level > 0 || !park.TrainingLetsPay(*v->sceneObject())) continue;
    double cost = v->Cost().Value();
    if (cost > 0 && cost < cheapest && Reachable(v->sceneObject())) {
      cheapest = cost;
      padObj = v->sceneObject();
    }
  }
  auto piles = All<MoneyPlace>();
  double onPiles = 0;
  int mostBills = 0;
  for (MoneyPlace* p : piles) {
    if (!Active(p) || !p->sortSlot) continue;
    int bills = 0;
    for (SortObject* o : p->sortSlot->SortObjects())
      if (auto* v = o ? o->GetComponent<MoneyValue>() : nullptr) {
        onPiles += v->value.Value();
        ++bills;
      }
    mostBills = std::max(mostBills, bills);
  }
  // Once the tutorial asks for carrying, carry: its next pads wait until it is done, or until it
  // points at one of them.
  const Training* tutorial = Training::Instance();
  const bool shopping =
      !tutorial || tutorial->Completed || tutorial->questNumber < kFirstCarryingStep || tutorial->StepPad();
  if (shopping && padObj && cheapest <= balance && aimAt(padObj, 2.0f, "buy at a pad")) {
    out.isPad = true;
    return true;
  }
  // Money waiting on a pile: first when it completes the next purchase or the piles grow high,
  // else once nothing is waiting to be carried.
  auto collect = [&]() {
    MoneyPlace* pile = nearest(piles, [&](MoneyPlace* p) {
      int bills = p->sortSlot ? p->sortSlot->ObjectCount() : 0;
      if (!Active(p) || bills == 0 || !Reachable(p->sceneObject())) return std::numeric_limits<float>::max();
      return FlatDistance(p->transform()->position(), here) - 0.5f * static_cast<float>(bills);
    });
    return pile && aimAt(pile->sceneObject(), 0.4f, "collect money");
  };
  const bool collectFirst = (shopping && padObj && cheapest <= balance + onPiles) || mostBills >= kHighPile;
  if (collectFirst && collect()) return true;

  // Deliver what we carry: it is what the park is waiting for.
  if (chips + cards > 0) {
    auto machines = All<ChipMachine>();
    ChipMachine* m = nearest(machines, [&](ChipMachine* c) {
      if (!Active(c) || !c->HasCharacter()) return std::numeric_limits<float>::max();
      int need = std::min(NeedOf(*c, IngredientType::Chip), chips) + std::min(NeedOf(*c, IngredientType::Card), cards);
      if (need == 0) return std::numeric_limits<float>::max();
      return FlatDistance(c->transform()->position(), here) - 4.0f * static_cast<float>(need);
    });
    if (m && aimAt(m->sceneObject(), 1.5f, "deliver to a machine")) return true;
  }
  if (boxes > 0) {
    auto factories = All<ChipFactory>();
    ChipFactory* f = nearest(factories, [&](ChipFactory* c) {
      GetObjectPlace* in = c->getObjectPlace.Get();
      if (!Active(c) || !in || in->IsMax()) return std::numeric_limits<float>::max();
      return FlatDistance(in->transform()->position(), here) + 2.0f * static_cast<float>(in->sortSlot ? in->sortSlot->ObjectCount() : 0);
    });
    if (f && aimAt(f->getObjectPlace->sceneObject(), 1.0f, "feed a factory")) return true;
    // Every intake is full while our hands are: the boxes block collecting and buying, and the
    // factories cannot drain their outputs without us, so they go in the bin.
    auto bins = All<DestroySortObject>();
    DestroySortObject* bin = nearest(bins, [&](DestroySortObject* d) {
      return Active(d) ? FlatDistance(d->transform()->position(), here) : std::numeric_limits<float>::max();
    });
    if (bin && aimAt(bin->sceneObject(), 2.5f, "throw boxes away")) return true;
  }

  if (collect()) return true;

  // Fetch what a waiting visitor needs from a factory's output.
  auto machines = All<ChipMachine>();
  int chipNeed = 0, cardNeed = 0;
  for (ChipMachine* m : machines)
    if (Active(m) && m->HasCharacter()) {
      chipNeed += NeedOf(*m, IngredientType::Chip);
      cardNeed += NeedOf(*m, IngredientType::Card);
    }
  // The tutorial's "take the chips" step asks for chips before any machine stands.
  if (tutorial && !tutorial->Completed && tutorial->questNumber == kTakeChipsStep) chipNeed = std::max(chipNeed, 1);
  if (!me->IsObjectMax() && boxes == 0) {
    auto factories = All<ChipFactory>();
    ChipFactory* f = nearest(factories, [&](ChipFactory* c) {
      PlaceFactory* outPlace = c->placeFactory.Get();
      if (!Active(c) || !outPlace || !outPlace->sortSlot) return std::numeric_limits<float>::max();
      int chipsThere = CountOfType(outPlace->sortSlot.Get(), IngredientType::Chip);
      int cardsThere = CountOfType(outPlace->sortSlot.Get(), IngredientType::Card);
      int useful = std::min(chipsThere, chipNeed) + std::min(cardsThere, cardNeed);
      if (useful == 0) return std::numeric_limits<float>::max();
      return FlatDistance(outPlace->transform()->position(), here) - 3.0f * static_cast<float>(useful);
    });
    if (f && aimAt(f->placeFactory->sceneObject(), 0.8f, "take chips and cards")) return true;
  }

  // Keep the factories fed with boxes.
  if (chips + cards == 0 && !me->IsObjectMax()) {
    bool factoryHungry = false;
    for (ChipFactory* c : All<ChipFactory>())
      if (Active(c) && c->getObjectPlace && !c->getObjectPlace->IsMax()) factoryHungry = true;
    if (factoryHungry) {
      auto supplies = All<BoxFactory>();
      BoxFactory* s = nearest(supplies, [&](BoxFactory* b) {
        if (!Active(b) || !b->sortSlot || b->sortSlot->ObjectCount() == 0) return std::numeric_limits<float>::max();
        return FlatDistance(b->transform()->position(), here);
      });
      if (s && aimAt(s->sceneObject(), 1.2f, "take boxes")) return true;
    }
  }

  // Carrying chips or cards nobody asks for yet: wait by a machine of that kind.
  if (chips + cards > 0) {
    ChipMachine* m = nearest(machines, [&](ChipMachine* c) {
      if (!Active(c)) return std::numeric_limits<float>::max();
      return FlatDistance(c->transform()->position(), here);
    });
    if (m && aimAt(m->sceneObject(), 1.0f, "wait for a visitor")) return true;
  }
  return false;
}

bool Autopilot::TendPopups(double now) {
  if (tapDown_) {
    input_->Up(kTapFinger);
    tapDown_ = false;
    return true;
  }
  if (now < popupsCheckAt_) return false;
  popupsCheckAt_ = now + kPopupPeriod;
  engine::Scene& scene = app_.scene();

  engine::SceneObject* best = nullptr;
  int bestRank = std::numeric_limits<int>::max();
  engine::Vec2 bestPoint{0};
  // Rectangles are where the last layout put them; a popup opened since has none yet.
  bool laidOut = false;
  auto consider = [&](engine::SceneObject* obj, int rank) {
    if (!obj || !obj->activeInHierarchy() || rank < 0 || rank >= bestRank) return;
    if (std::find(tapped_.begin(), tapped_.end(), engine::Ref<engine::SceneObject>(obj)) != tapped_.end()) return;
    if (auto* button = obj->GetComponent<engine::Button>(); button && !button->interactable) return;
    auto* rect = obj->GetComponent<engine::RectLayout>();
    if (!rect) return;
    if (!laidOut) {
      engine::UiSystem::UpdateLayout(scene);
      laidOut = true;
    }
    engine::Rect r = rect->ScreenRect();
    engine::Vec2 centre(r.x + r.width * 0.5f, r.y + r.height * 0.5f);
    // Only what is on top at that point: a covered button cannot be tapped.
    if (!IsSelfOrBelow(engine::UiSystem::HitTest(scene, centre, false), obj)) return;
    best = obj;
    bestRank = rank;
    bestPoint = centre;
  };
  for (engine::Button* b : All<engine::Button>()) consider(b->sceneObject(), TapRank(b->sceneObject()->name));
  for (auto* b : All<RippleButton>()) consider(b->sceneObject(), TapRank(b->sceneObject()->name));
  if (!best) {
    tapped_.clear();
    // No popup in the way: open the quest board now and then when a quest waits to be claimed.
    if (now < questsCheckAt_) return false;
    questsCheckAt_ = now + kQuestPeriod;
    bool claimable = false;
    for (DailyQuest* q : All<DailyQuest>())
      if (q->_getRewardButton && q->_getRewardButton->activeSelf() && !q->_rewardGetted) claimable = true;
    if (!claimable) return false;
    consider(scene.Find("QuestsButton"), 0);
    if (!best) return false;
  }
  tapped_.emplace_back(best);
  LetGo();
  hasTarget_ = false;
  input_->Down(bestPoint, kTapFinger, false);
  tapDown_ = true;
  goal_ = "tap " + best->name;
  if (trace_) std::fprintf(stderr, "[autopilot] t=%.2f tap %s at (%.0f, %.0f)\n", now, best->Path().c_str(), bestPoint.x, bestPoint.y);
  return true;
}

void Autopilot::Tick() {
  if (!player_) {
    engine::SceneObject* p = app_.scene().Find("Player");
    if (!p) return;
    player_ = p;
  }
  double now = app_.time().time;
  if (TendPopups(now)) return;
  engine::Vec3 here = PlayerPosition();

  // Standing at a station: stay until the stand time ends, then decide again. A pad starts
  // taking money when a character steps onto it, so after a pad the player steps off first.
  if (standUntil_ >= 0) {
    if (now < standUntil_) return;
    standUntil_ = -1;
    hasTarget_ = false;
    if (target_.isPad && target_.object) {
      Target off = target_;
      off.point = target_.point + engine::Vec3(0, 0, -(target_.arriveRadius + 2.2f));
      off.arriveRadius = 0.5f;
      off.standSeconds = 0;
      off.isPad = false;
      off.why = "step off a pad";
      target_ = off;
      hasTarget_ = true;
      goal_ = off.why;
      stuckSince_ = now;
      lastPos_ = here;
      decideAt_ = now + 3.0;  // keep this short walk
    }
  }
  if (!hasTarget_ || now >= decideAt_) {
    Target next;
    if (Decide(next)) {
      bool same = hasTarget_ && next.object == target_.object;
      target_ = next;
      hasTarget_ = true;
      goal_ = next.why;
      if (!same) {
        stuckSince_ = now;
        lastPos_ = here;
      }
    } else {
      hasTarget_ = false;
      goal_ = "idle";
      LetGo();
    }
    decideAt_ = now + kDecidePeriod;
  }
  if (trace_ && app_.time().frameCount % 30 == 0) {
    std::fprintf(stderr, "[autopilot] t=%.2f goal=%s at (%.2f, %.2f) target (%.2f, %.2f) r=%.2f finger=%d stand=%.2f\n", now,
                 goal_.c_str(), here.x, here.z, target_.point.x, target_.point.z, target_.arriveRadius, fingerDown_ ? 1 : 0,
                 standUntil_);
  }
  if (!hasTarget_) return;
  if (!target_.object) {
    hasTarget_ = false;
    LetGo();
    return;
  }
  if (FlatDistance(here, target_.point) <= target_.arriveRadius) {
    LetGo();
    standUntil_ = now + target_.standSeconds;
    return;
  }
  if (FlatDistance(here, lastPos_) > 0.5f) {
    lastPos_ = here;
    stuckSince_ = now;
  } else if (now - stuckSince_ > kStuckSeconds) {
    // Let go for a moment so the decision starts afresh from a standing player.
    LetGo();
    hasTarget_ = false;
    stuckSince_ = now;
    decideAt_ = now + 0.5;
    return;
  }
  SteerTowards(target_.point);
}

bool PlayUntilTutorialStep(engine::App& app, Autopilot& pilot, int step, int maxFrames) {
  auto reached = [step] {
    const Training* t = Training::Instance();
    if (!t) return false;
    return t->Completed ? step >= t->StepCount() || step >= static_cast<int>(t->_points.size()) : t->questNumber == step;
  };
  for (int i = 0; i < maxFrames && !reached(); ++i) {
    pilot.Tick();
    app.Frame();
  }
  pilot.LetGo();
  return reached();
}

bool PlayUntilGameTime(engine::App& app, Autopilot& pilot, double seconds, int maxFrames) {
  for (int i = 0; i < maxFrames && app.time().time < seconds; ++i) {
    pilot.Tick();
    app.Frame();
  }
  pilot.LetGo();
  return app.time().time >= seconds;
}

}  // namespace park
