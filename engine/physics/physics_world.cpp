/*
 * Keeps the registered colliders and bodies and turns their overlaps into zone and contact
 * callbacks. Step moves the bodies, Gather lists the colliders taking part in order along one
 * axis, FindOverlaps records the pairs that meet, Merge compares them with the table of
 * interactions from the step before, and Deliver runs the callbacks. Callbacks may remove
 * colliders or bodies, which cuts the table at once, so events carry copies and find their
 * interaction again by key and id. Shape stamps let still colliders reuse earlier work. Queries
 * read the colliders directly and need no step.
 */
#include "engine/physics/physics_world.hpp"

#include <algorithm>
#include <cmath>

#include <glm/gtc/type_ptr.hpp>

#include "engine/app/time.hpp"
#include "engine/content/resources.hpp"
#include "engine/core/log.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics_settings.hpp"
#include "engine/scene/scene.hpp"
#include "engine/scene/transform.hpp"

namespace engine {

namespace {

// The one order shared by the sorted records and the table. Merge walks both side by side and Find
// searches by halves, so both depend on it.
bool KeyLess(std::uint64_t a0, std::uint64_t a1, std::uint8_t ak, std::uint64_t b0, std::uint64_t b1, std::uint8_t bk) {
  if (a0 != b0) return a0 < b0;
  if (a1 != b1) return a1 < b1;
  return ak < bk;
}

bool ValidLayer(int layer) { return layer >= 0 && layer < PhysicsWorld::kLayerCount; }

// Past this many body changes in one step every collider looks its body up again.
constexpr std::size_t kMaxTrackedBodyChanges = 16;

}  // namespace

PhysicsWorld::PhysicsWorld() { ResetLayers(); }

// Colliders and bodies are not owned here and may outlive the world, so those still registered
// lose their pointer to it.
PhysicsWorld::~PhysicsWorld() {
  for (Slot& s : slots_)
    if (s.collider) {
      s.collider->world_ = nullptr;
      s.collider->slot_ = -1;
    }
  for (Body* b : bodies_)
    if (b) {
      b->world_ = nullptr;
      b->slot_ = -1;
    }
}

// ---- layers ----------------------------------------------------------------------------------

bool PhysicsWorld::LayersMeet(int a, int b) const {
  // Besides meeting nothing, an out-of-range layer would index past the table or shift by an
  // invalid amount.
  if (!ValidLayer(a) || !ValidLayer(b)) return false;
  return (meets_[static_cast<std::size_t>(a)] >> b) & 1u;
}

void PhysicsWorld::SetLayersMeet(int a, int b, bool meet) {
  if (!ValidLayer(a) || !ValidLayer(b)) {
    Log::Warning("PhysicsWorld::SetLayersMeet: layer " + std::to_string(ValidLayer(a) ? b : a) +
                 " is outside 0..31; ignored");
    return;
  }
  // Both rows are written, which keeps the table symmetric: LayersMeet reads one row and must give
  // the same answer for (a, b) and (b, a).
  auto ua = static_cast<std::size_t>(a), ub = static_cast<std::size_t>(b);
  if (meet) {
    meets_[ua] |= 1u << b;
    meets_[ub] |= 1u << a;
  } else {
    meets_[ua] &= ~(1u << b);
    meets_[ub] &= ~(1u << a);
  }
}

void PhysicsWorld::ResetLayers() {
  meets_.fill(kAllLayers);
  for (auto& n : layerNames_) n.clear();
  layerNames_[0] = "Default";
}

int PhysicsWorld::LayerFromName(std::string_view name) const {
  // Unnamed layers hold an empty string, so an empty name would otherwise match the first of them.
  if (name.empty()) return -1;
  for (int i = 0; i < kLayerCount; ++i)
    if (layerNames_[static_cast<std::size_t>(i)] == name) return i;
  return -1;
}

const std::string& PhysicsWorld::LayerName(int layer) const {
  static const std::string none;
  return ValidLayer(layer) ? layerNames_[static_cast<std::size_t>(layer)] : none;
}

bool PhysicsWorld::SetLayerName(int layer, std::string name) {
  if (!ValidLayer(layer)) {
    Log::Warning("PhysicsWorld::SetLayerName: layer " + std::to_string(layer) + " is outside 0..31; ignored");
    return false;
  }
  int existing = LayerFromName(name);
  // Giving a layer the name it already has is fine. An empty name finds no layer, so it passes and
  // clears the name.
  if (existing >= 0 && existing != layer) {
    Log::Warning("PhysicsWorld::SetLayerName: \"" + name + "\" already names layer " + std::to_string(existing));
    return false;
  }
  layerNames_[static_cast<std::size_t>(layer)] = std::move(name);
  return true;
}

// One bit for each layer: names of layers 8 and 9 give 256 + 512 = 768. Unknown names are left
// out, so a list of nothing else gives 0, a mask that matches no collider in a query.
std::uint32_t PhysicsWorld::LayerMask(std::initializer_list<std::string_view> names) const {
  std::uint32_t mask = 0;
  for (std::string_view n : names) {
    int layer = LayerFromName(n);
    if (layer < 0) {
      Log::Warning("PhysicsWorld::LayerMask: no layer is named \"" + std::string(n) + "\"");
      continue;
    }
    mask |= 1u << layer;
  }
  return mask;
}

bool PhysicsWorld::ApplySettings(const PhysicsSettings& settings, std::string* error) {
  std::string err;
  // Checked before anything is changed: refused settings leave the names, the layer table and
  // gravity as they were.
  if (!settings.Validate(err)) {
    err = "physics settings" + (settings.path.empty() ? std::string() : " " + settings.path) + ": " + err;
    Log::Error(err);
    if (error) *error = err;
    return false;
  }
  // Starting afresh keeps names and pairs of earlier settings from mixing with the new ones. The
  // indices below need no check, as Validate has passed them.
  ResetLayers();
  for (const PhysicsLayerName& l : settings.layers) layerNames_[static_cast<std::size_t>(l.index)] = l.name;
  for (const PhysicsLayerPair& p : settings.nonMeetingPairs)
    SetLayersMeet(settings.IndexOf(p.a), settings.IndexOf(p.b), false);
  gravity_ = settings.gravity;
  return true;
}

bool PhysicsWorld::LoadSettings(const std::string& path, std::string* error) {
  std::string err;
  std::shared_ptr<Asset> asset = Resources::LoadAsset(path, &err);
  auto settings = std::dynamic_pointer_cast<PhysicsSettings>(asset);
  // Null both when loading failed and when the asset has another type. In the second case asset is
  // set, and the message says what was found instead.
  if (!settings) {
    if (asset) err = path + ": the asset is a " + asset->TypeName() + ", not PhysicsSettings";
    err = "physics settings: " + err;
    Log::Error(err);
    if (error) *error = err;
    return false;
  }
  return ApplySettings(*settings, error);
}

// ---- registration ----------------------------------------------------------------------------

void PhysicsWorld::AddCollider(Collider& c) {
  if (c.world_) return;
  int slot;
  if (!freeSlots_.empty()) {
    slot = freeSlots_.back();
    freeSlots_.pop_back();
  } else {
    slot = static_cast<int>(slots_.size());
    slots_.emplace_back();
  }
  Slot& s = slots_[static_cast<std::size_t>(slot)];
  s.collider = &c;
  // A reused slot still holds the parent chain of its former collider; without this, that
  // collider's body could be taken for the new one's.
  s.body = nullptr;
  s.cacheValid = false;
  // The newcomer waits at the end of the order until the next Gather sorts it in.
  order_.push_back(slot);
  c.world_ = this;
  c.slot_ = slot;
}

void PhysicsWorld::RemoveCollider(Collider& c) {
  if (c.world_ != this) return;
  // The slot is reused only after the next step has dropped it from the sweep order.
  Slot& s = slots_[static_cast<std::size_t>(c.slot_)];
  s.collider = nullptr;
  s.body = nullptr;
  s.cacheValid = false;
  c.world_ = nullptr;
  c.slot_ = -1;
  // The table is about to differ from the records it was made from. A collider removed and added
  // back before the next step could produce equal records, and Merge would then skip its new
  // enter.
  tableFromRecords_ = false;

  // Exits are collected first and delivered once the table is in order, because a callback may
  // remove more colliders and change the table under this loop.
  std::vector<Event> exits;
  for (std::size_t k = 0; k < table_.size();) {
    Interaction& it = table_[k];
    auto& links = it.links;
    auto end = std::remove_if(links.begin(), links.end(),
                              [&](const Link& l) { return l.collider[0] == &c || l.collider[1] == &c; });
    if (end == links.end()) {
      ++k;
      continue;
    }
    links.erase(end, links.end());
    // No pair of colliders holds the two sides together any more, so the interaction ends.
    // Contacts end silently; only zones have an exit.
    if (links.empty()) {
      if (it.key.kind == Kind::Zone) exits.push_back(MakeEvent(EventType::Exit, it));
      table_.erase(table_.begin() + static_cast<std::ptrdiff_t>(k));
      // Erasing moves later entries, so pointers into the table go stale; the count tells a Lookup
      // to search again.
      ++erasures_;
      continue;
    }
    // The side goes on through its other colliders; it is now named by the first of them.
    for (int side = 0; side < 2; ++side) {
      if (it.rep[side] != &c) continue;
      Collider* best = links.front().collider[side];
      for (const Link& l : links)
        if (l.collider[side]->SceneOrder() < best->SceneOrder()) best = l.collider[side];
      it.rep[side] = best;
    }
    ++k;
  }
  for (const Event& e : exits) DeliverExit(e);
}

void PhysicsWorld::AddBody(Body& b) {
  if (b.world_) return;
  int slot;
  if (!freeBodySlots_.empty()) {
    slot = freeBodySlots_.back();
    freeBodySlots_.pop_back();
    bodies_[static_cast<std::size_t>(slot)] = &b;
  } else {
    slot = static_cast<int>(bodies_.size());
    bodies_.push_back(&b);
  }
  b.world_ = this;
  b.slot_ = slot;
  BodyChanged(b);
}

void PhysicsWorld::RemoveBody(Body& b) {
  if (b.world_ != this) return;
  bodies_[static_cast<std::size_t>(b.slot_)] = nullptr;
  // Free at once, unlike a collider's slot, since the sweep order holds no body slots.
  freeBodySlots_.push_back(b.slot_);
  b.world_ = nullptr;
  b.slot_ = -1;
  BodyChanged(b);
  tableFromRecords_ = false;

  std::vector<Event> exits;
  for (std::size_t k = 0; k < table_.size();) {
    Interaction& it = table_[k];
    // Interactions go whole, even if their colliders still touch: without this body those
    // colliders count as another side, with another key.
    if (it.body[0] != &b && it.body[1] != &b) {
      ++k;
      continue;
    }
    if (it.key.kind == Kind::Zone) exits.push_back(MakeEvent(EventType::Exit, it));
    table_.erase(table_.begin() + static_cast<std::ptrdiff_t>(k));
    ++erasures_;
  }
  for (const Event& e : exits) DeliverExit(e);
}

// Notes the transforms whose body came or went, for CachedBody to look for in the parent chains.
// The seventeenth change gives up the list and sets the flag instead, as searching a long list for
// every chain would cost more than looking the bodies up.
void PhysicsWorld::BodyChanged(const Body& b) {
  if (manyBodyChanges_) return;
  if (bodyChanges_.size() >= kMaxTrackedBodyChanges) {
    manyBodyChanges_ = true;
    bodyChanges_.clear();
    return;
  }
  bodyChanges_.push_back(b.transform());
}

std::size_t PhysicsWorld::ColliderCount() const {
  std::size_t n = 0;
  for (const Slot& s : slots_)
    if (s.collider) ++n;
  return n;
}

std::size_t PhysicsWorld::ZoneOverlapCount() const {
  return static_cast<std::size_t>(
      std::count_if(table_.begin(), table_.end(), [](const Interaction& it) { return it.key.kind == Kind::Zone; }));
}

// ---- the step --------------------------------------------------------------------------------

void PhysicsWorld::Step(Scene& scene) {
  // A nested step would refill the event lists that Deliver is still walking.
  if (stepping_) {
    Log::Warning("PhysicsWorld::Step called from inside a physics callback; ignored");
    return;
  }
  // Clears the flag on every way out, also when a callback throws; otherwise all later steps would
  // be refused.
  struct Guard {
    bool& flag;
    explicit Guard(bool& f) : flag(f) { flag = true; }
    ~Guard() { flag = false; }
  } guard(stepping_);
  ++stepCount_;
  // Bodies move first so that the shapes gathered next are those of the new positions.
  MoveBodies(scene);
  Gather(scene);
  FindOverlaps();
  Merge();
  Deliver();
}

void PhysicsWorld::MoveBodies(Scene& scene) {
  const float h = Time::fixedDeltaTime();
  // Indexed: moving a body may run position watchers that add or remove bodies.
  for (std::size_t i = 0, n = bodies_.size(); i < n && i < bodies_.size(); ++i) {
    Body* b = bodies_[i];
    if (!b || b->isKinematic || b->scene() != &scene || !b->HasStarted() || !b->isActiveAndEnabled()) continue;
    // Velocity changes before position, so gravity already counts in the first step: from rest
    // with h = 0.02 and gravity -9.81 the velocity becomes -0.1962 and the body drops by about
    // 0.0039.
    if (b->useGravity) b->velocity += gravity_ * h;
    // A body at rest leaves its transform alone, so its colliders can keep their shapes.
    if (b->velocity == Vec3(0)) continue;
    Transform* t = b->transform();
    t->SetPosition(t->position() + b->velocity * h);
  }
}

// Checks the kept body against the chain of transforms from the collider up to its root, and looks
// it up again only if a transform on the way was replaced or had a body come or go.
Body* PhysicsWorld::CachedBody(Slot& slot) {
  // Noted so that Gather can skip this walk in later steps while the counter stands still.
  slot.parentChanges = Transform::ParentChanges();
  const Transform* t = slot.collider->transform();
  bool valid = slot.cacheValid && !manyBodyChanges_;
  if (valid) {
    std::size_t k = 0;
    for (; t && k < slot.chain.size(); ++k, t = t->parent()) {
      if (t != slot.chain[k]) break;
      if (std::find(bodyChanges_.begin(), bodyChanges_.end(), t) != bodyChanges_.end()) break;
    }
    // Both must end together: a chain kept with three transforms is out of date if the walk now
    // reaches the root after two, or goes on to a fourth.
    valid = !t && k == slot.chain.size();
  }
  if (!valid) {
    // The chain is kept even when no body is found, so a collider without one is not looked up
    // again each step either.
    slot.chain.clear();
    for (t = slot.collider->transform(); t; t = t->parent()) slot.chain.push_back(t);
    slot.body = slot.collider->attachedBody();
    slot.cacheValid = true;
  }
  return slot.body;
}

namespace {
struct SweepAxes {
  explicit SweepAxes(int axis) : along(axis), other1((axis + 1) % 3), other2((axis + 2) % 3) {}
  int along, other1, other2;
};

// A sweep entry's bounds: along the sweep axis, then the other two. Inlined: it runs for every
// collider of every step.
template <class Entry>
[[gnu::always_inline]] inline void PlaceAlong(Entry& e, const Bounds& b, const SweepAxes& axes) {
  const float* lo = glm::value_ptr(b.min);
  const float* hi = glm::value_ptr(b.max);
  e.lo = lo[axes.along];
  e.hi = hi[axes.along];
  e.min1 = lo[axes.other1];
  e.max1 = hi[axes.other1];
  e.min2 = lo[axes.other2];
  e.max2 = hi[axes.other2];
}
}  // namespace

void PhysicsWorld::Gather(Scene& scene) {
  // Proxies are indexed by slot, so they stay put while the sweep order changes.
  if (proxies_.size() < slots_.size()) proxies_.resize(slots_.size());
  sweep_.resize(order_.size());
  std::size_t taking = 0;
  idle_.clear();
  double sum[3] = {0, 0, 0}, sumSq[3] = {0, 0, 0};
  // No transform anywhere got another parent and no body came or went: every chain is the one
  // checked last time, so is its body.
  const bool bodiesStill = !manyBodyChanges_ && bodyChanges_.empty();
  const std::uint64_t parentChanges = Transform::ParentChanges();
  // Entries are placed along the last step's axis, which nearly always stays.
  const SweepAxes lastAxes(sweepAxis_);
  // While every collider keeps its place in the order, each finds its own entry of the last step
  // where it is placed now, and rewrites its bounds only when its shape is new.
  const std::size_t lastTaking = sweepKept_;
  // Stays true while the sweep comes out exactly in the order of order_; the rewrite of order_ at
  // the end can then be skipped.
  bool inPlace = true;
  for (std::size_t at = 0; at < order_.size(); ++at) {
    const int s = order_[at];
    Slot& slot = slots_[static_cast<std::size_t>(s)];
    Collider* c = slot.collider;
    // The slot of a collider that left is reused only from now on.
    if (!c) {
      freeSlots_.push_back(s);
      continue;
    }
    Proxy& p = proxies_[static_cast<std::size_t>(s)];
    // The slot has a new collider. Stamp 0 marks that no shape of it has been copied yet.
    if (p.collider != c) {
      p.collider = c;
      p.shapeStamp = 0;
    }
    p.layer = c->layer();
    bool takesPart = c->scene() == &scene && c->HasStarted() && c->isActiveAndEnabled();
    if (takesPart && !ValidLayer(p.layer)) {
      takesPart = false;
      // One warning for each layer number, not one for each collider in each step.
      if (std::find(warnedLayers_.begin(), warnedLayers_.end(), p.layer) == warnedLayers_.end()) {
        warnedLayers_.push_back(p.layer);
        Log::Warning("Physics: '" + c->sceneObject()->Path() + "' is on layer " + std::to_string(p.layer) +
                     ", outside 0..31; colliders on it meet nothing");
      }
    }
    if (takesPart) {
      // Most colliders stand still: what the sweep reads of a shape is copied only when it is new.
      const WorldShape& shape = c->KeptWorldShape();
      if (p.shapeStamp != c->shapeStamp_) {
        p.shape = shape;
        p.shapeStamp = c->shapeStamp_;
        const Bounds& b = p.shape.bounds;
        // A single NaN or infinity makes the whole sum non-finite, so one test covers all six
        // numbers. Such bounds must stay out, as NaN compares false with everything and would
        // spoil the sorting.
        p.finite = std::isfinite(b.min.x + b.min.y + b.min.z + b.max.x + b.max.y + b.max.z);
        const Vec3 mid = b.center();
        for (int a = 0; a < 3; ++a) {
          p.mid[a] = mid[a];
          p.midSq[a] = static_cast<double>(mid[a]) * mid[a];
        }
      }
      takesPart = p.finite;
    }
    if (!takesPart) {
      idle_.push_back(s);
      continue;
    }
    p.body = bodiesStill && slot.cacheValid && slot.parentChanges == parentChanges ? slot.body : CachedBody(slot);
    p.seq = c->SceneOrder();
    // All colliders of a body share its order number: with a body at 40, its colliders at 41 and
    // 42 both get side 40. TestPair then sees them as one, and Merge joins their overlaps into one
    // interaction.
    p.side = p.body ? p.body->SceneOrder() : p.seq;
    p.trigger = c->isTrigger;
    SweepEntry& e = sweep_[taking];
    // The old entry serves only if it sits at the same place, belongs to this slot and was placed
    // from this very shape. Entries from lastTaking on were not filled by the last step.
    if (!(taking == at && at < lastTaking && e.slot == s && p.placedStamp == p.shapeStamp)) {
      PlaceAlong(e, p.shape.bounds, lastAxes);
      e.slot = s;
      p.placedStamp = p.shapeStamp;
    }
    inPlace = inPlace && taking == at;
    ++taking;
    // These can change while the shape stays the same, so they are written each step.
    e.side = p.side;
    e.layer = p.layer;
    e.hasBody = p.body != nullptr;
    sum[0] += p.mid[0];
    sum[1] += p.mid[1];
    sum[2] += p.mid[2];
    sumSq[0] += p.midSq[0];
    sumSq[1] += p.midSq[1];
    sumSq[2] += p.midSq[2];
  }
  sweep_.resize(taking);
  bodyChanges_.clear();
  manyBodyChanges_ = false;

  // Sweep along the axis where the colliders spread most; the order of the previous step is
  // nearly sorted already, so insertion sort costs little while things move a bit per step.
  const double n = static_cast<double>(sweep_.size());
  int axis = sweepAxis_;
  if (sweep_.size() > 1) {
    double var[3];
    // Variance as the mean of the squares less the square of the mean: middles at 0 and 4 give 16
    // / 2 - 2 * 2 = 4. Another axis would then need more than 6 to take over.
    for (int a = 0; a < 3; ++a) var[a] = sumSq[a] / n - (sum[a] / n) * (sum[a] / n);
    int widest = 0;
    for (int a = 1; a < 3; ++a)
      if (var[a] > var[widest]) widest = a;
    // A margin keeps the axis from flipping back and forth between two similar spreads.
    if (var[widest] > 1.5 * var[sweepAxis_]) axis = widest;
  }
  if (axis != sweepAxis_) {
    // Bounds placed along the old axis and the order made from them mean nothing on the new one,
    // so the entries are placed again and fully sorted.
    const SweepAxes axes(axis);
    for (SweepEntry& e : sweep_) PlaceAlong(e, proxies_[static_cast<std::size_t>(e.slot)].shape.bounds, axes);
    sweepAxis_ = axis;
    std::stable_sort(sweep_.begin(), sweep_.end(), [](const SweepEntry& x, const SweepEntry& y) { return x.lo < y.lo; });
    inPlace = false;
  } else {
    for (std::size_t i = 1; i < sweep_.size(); ++i) {
      // Equal starts keep their order, so colliders lined up at the same coordinate do not change
      // places from step to step.
      if (!(sweep_[i].lo < sweep_[i - 1].lo)) continue;
      SweepEntry e = sweep_[i];
      std::size_t j = i;
      for (; j > 0 && sweep_[j - 1].lo > e.lo; --j) sweep_[j] = sweep_[j - 1];
      sweep_[j] = e;
      inPlace = false;
    }
  }
  // Tells the next step how many entries it may compare its own with.
  sweepKept_ = sweep_.size();
  // Next step starts from this order; colliders waiting to take part go last.
  if (inPlace && idle_.empty() && sweep_.size() == order_.size()) return;
  order_.resize(sweep_.size() + idle_.size());
  for (std::size_t i = 0; i < sweep_.size(); ++i) order_[i] = sweep_[i].slot;
  std::copy(idle_.begin(), idle_.end(), order_.begin() + static_cast<std::ptrdiff_t>(sweep_.size()));
}

// Turns a pair whose bounds meet into a record, unless both belong to one side, their layers do
// not meet or the exact test finds them apart.
void PhysicsWorld::TestPair(const SweepEntry& ea, const SweepEntry& eb) {
  if (ea.side == eb.side || !LayersMeet(ea.layer, eb.layer)) return;
  const Proxy& a = proxies_[static_cast<std::size_t>(ea.slot)];
  const Proxy& b = proxies_[static_cast<std::size_t>(eb.slot)];
  if (!ProxiesOverlap(a, b)) return;
  // The lower side goes first, so sides 7 and 3 give the key (3, 7) whichever the sweep reached
  // first, and the table recognises the pair in the next step.
  bool aFirst = a.side < b.side;
  const Proxy& p0 = aFirst ? a : b;
  const Proxy& p1 = aFirst ? b : a;
  Record r;
  // One trigger is enough to make it a zone. As the kind is part of the key, the same two sides
  // can hold a zone and a contact at once.
  r.key = {p0.side, p1.side, (a.trigger || b.trigger) ? Kind::Zone : Kind::Contact};
  r.collider[0] = p0.collider;
  r.collider[1] = p1.collider;
  r.seq[0] = p0.seq;
  r.seq[1] = p1.seq;
  r.body[0] = p0.body;
  r.body[1] = p1.body;
  records_.push_back(r);
}

// Reuses the last step's answer when both shapes carry the same stamps. Only the geometry is kept
// this way: sides and layers are checked anew in TestPair. If the two have changed places in the
// sweep the stamps do not match, and the test simply runs again.
bool PhysicsWorld::ProxiesOverlap(const Proxy& a, const Proxy& b) {
  // Pairs come up in sweep order, nearly that of the last step: the next one is looked at first.
  const std::size_t n = lastPairResults_.size();
  for (std::size_t k = 0; k < n; ++k) {
    // The search starts where the last hit left off and wraps round to the front, so pairs coming
    // up in the same order are found at the first look.
    std::size_t at = pairCursor_ + k;
    if (at >= n) at -= n;
    const PairResult& r = lastPairResults_[at];
    if (r.stamp[0] == a.shapeStamp && r.stamp[1] == b.shapeStamp) {
      pairCursor_ = at + 1 < n ? at + 1 : 0;
      // Carried over into this step's list, so an answer lasts as long as its pair keeps coming
      // up.
      pairResults_.push_back(r);
      return r.overlap;
    }
  }
  const bool overlap = ShapesOverlap(a.shape, b.shape);
  pairResults_.push_back({{a.shapeStamp, b.shapeStamp}, overlap});
  return overlap;
}

void PhysicsWorld::FindOverlaps() {
  records_.clear();
  pairResults_.clear();
  pairCursor_ = 0;
  // Each pair is found from its earlier entry. Two colliders without a body never meet, so an
  // entry without one looks only at the bodies ahead of it; most of a park stands still.
  withBody_.resize(sweep_.size());
  std::size_t bodies = 0;
  for (std::size_t i = 0; i < sweep_.size(); ++i)
    if (sweep_[i].hasBody) withBody_[bodies++] = i;
  withBody_.resize(bodies);
  const std::size_t n = sweep_.size();
  // Most entries met along the sweep are apart on another axis: that much is tested here.
  const auto test = [this](const SweepEntry& ea, const SweepEntry& eb) {
    if (eb.min1 > ea.max1 || ea.min1 > eb.max1 || eb.min2 > ea.max2 || ea.min2 > eb.max2) return;
    TestPair(ea, eb);
  };
  std::size_t nextBody = 0;  // first entry of withBody_ after i
  for (std::size_t i = 0; i < n; ++i) {
    while (nextBody < withBody_.size() && withBody_[nextBody] <= i) ++nextBody;
    const SweepEntry& ea = sweep_[i];
    if (ea.hasBody) {
      // Entries are sorted by where they start, so the first one beginning past the end of ea ends
      // the search. If ea spans 0..2, neighbours starting at 1 and 2 are tested, touching
      // included, and one at 2.5 stops the loop.
      for (std::size_t j = i + 1; j < n && sweep_[j].lo <= ea.hi; ++j) test(ea, sweep_[j]);
    } else {
      // The indices in withBody_ rise, so their starts do too and the early break holds here as
      // well. nextBody only moves forward and is not searched for again at each entry.
      for (std::size_t k = nextBody; k < withBody_.size(); ++k) {
        const SweepEntry& eb = sweep_[withBody_[k]];
        if (eb.lo > ea.hi) break;
        test(ea, eb);
      }
    }
  }
  // This step's answers become those to look in next time, and the old list's memory is used
  // again.
  lastPairResults_.swap(pairResults_);
}

namespace {
template <class A, class B>
bool KeyBefore(const A& a, const B& b) {
  return KeyLess(a.side0, a.side1, static_cast<std::uint8_t>(a.kind), b.side0, b.side1, static_cast<std::uint8_t>(b.kind));
}
}  // namespace

// Copies all that a callback needs, since an exit is delivered after its interaction has left the
// table. `at` is only a hint for Find.
PhysicsWorld::Event PhysicsWorld::MakeEvent(EventType type, const Interaction& it, std::size_t at) {
  return Event{type, it.key, it.id, {it.rep[0], it.rep[1]}, {it.body[0], it.body[1]}, {it.entered[0], it.entered[1]}, at};
}

// Walks the sorted records and the old table together. A key found only in the table has ended,
// one found only in the records is new, and one in both goes on with its id, its entered flags
// and, where possible, its named colliders.
void PhysicsWorld::Merge() {
  exits_.clear();
  enters_.clear();
  if (tableFromRecords_ && records_ == mergedRecords_) {
    // The table holds exactly these overlaps already, each with its links, body and name: only
    // its zones' stays are due.
    stays_.clear();
    for (std::size_t at = 0; at < table_.size(); ++at)
      if (table_[at].key.kind == Kind::Zone) stays_.push_back(MakeEvent(EventType::Stay, table_[at], at));
    return;
  }
  // Sorting the same records gives the same order, so they are kept as they came.
  mergedRecords_ = records_;
  // Holds until a collider or body is removed, which may happen as early as this step's callbacks;
  // the next step then merges in full.
  tableFromRecords_ = true;
  std::sort(records_.begin(), records_.end(), [](const Record& a, const Record& b) {
    if (!(a.key == b.key)) return KeyBefore(a.key, b.key);
    // Orders the links by the colliders' scene order, so the result does not depend on how the
    // sweep came across them.
    if (a.seq[0] != b.seq[0]) return a.seq[0] < b.seq[0];
    return a.seq[1] < b.seq[1];
  });
  nextTable_.clear();
  stays_.clear();
  std::size_t i = 0, k = 0;
  while (i < records_.size() || k < table_.size()) {
    // The old key comes before the next record's, so no record can still match it. Equal keys fall
    // through to the code below, which continues the interaction.
    bool fromOld = i >= records_.size() || (k < table_.size() && KeyBefore(table_[k].key, records_[i].key));
    if (fromOld) {
      Interaction& old = table_[k++];
      if (old.key.kind == Kind::Zone) exits_.push_back(MakeEvent(EventType::Exit, old));
      old.links.clear();
      // The emptied list is put aside so that a new interaction can take over its memory.
      spareLinks_.push_back(std::move(old.links));
      continue;
    }
    std::size_t j = i;
    while (j < records_.size() && records_[j].key == records_[i].key) ++j;
    const Record& first = records_[i];
    bool existing = k < table_.size() && table_[k].key == first.key;
    Interaction it;
    if (existing) {
      it = std::move(table_[k++]);
      it.links.clear();
    } else {
      it.key = first.key;
      // A fresh id sets this interaction apart from an earlier one with the same key, so an event
      // of the ended one cannot find it.
      it.id = ++nextId_;
      if (!spareLinks_.empty()) {
        it.links = std::move(spareLinks_.back());
        spareLinks_.pop_back();
      }
    }
    it.body[0] = first.body[0];
    it.body[1] = first.body[1];
    for (std::size_t r = i; r < j; ++r) it.links.push_back({{records_[r].collider[0], records_[r].collider[1]}});
    for (int side = 0; side < 2; ++side) {
      bool keep = false;
      Collider* best = nullptr;
      for (std::size_t r = i; r < j; ++r) {
        Collider* c = records_[r].collider[side];
        if (c == it.rep[side]) keep = true;
        if (!best || records_[r].seq[side] < best->SceneOrder()) best = c;
      }
      // The side keeps its name while that collider still overlaps, so callbacks hear of the same
      // one throughout. Otherwise it goes to the collider that is earliest in scene order.
      if (!keep) it.rep[side] = best;
    }
    const std::size_t at = nextTable_.size();
    if (!existing) enters_.push_back(MakeEvent(it.key.kind == Kind::Zone ? EventType::Enter : EventType::Contact, it, at));
    // Made for new zones too: they get their enter and their first stay in the same step.
    if (it.key.kind == Kind::Zone) stays_.push_back(MakeEvent(EventType::Stay, it, at));
    nextTable_.push_back(std::move(it));
    i = j;
  }
  table_.swap(nextTable_);
  // The swap has replaced every entry, so pointers into the old table must be looked up again.
  ++erasures_;
  // Entries moved out of the old table keep no links worth reusing.
  nextTable_.clear();
}

PhysicsWorld::Interaction* PhysicsWorld::Find(const Key& key, std::uint64_t id, std::size_t at) {
  // Keys are unique in the table: the entry at the hint, when it matches, is the one searched.
  if (at < table_.size() && table_[at].key == key && table_[at].id == id) return &table_[at];
  // Erasing keeps the order, so the search works in the middle of delivery too. The id must match
  // as well as the key, or null is returned.
  auto it = std::lower_bound(table_.begin(), table_.end(), key,
                             [](const Interaction& a, const Key& k) { return KeyBefore(a.key, k); });
  if (it == table_.end() || !(it->key == key) || it->id != id) return nullptr;
  return &*it;
}

template <class F>
void PhysicsWorld::ForEachReceiver(Collider* rep, Body* body, F&& fn, bool staysOnly) {
  // The collider's object hears first, then the body's. If they are the same object it is called
  // once.
  SceneObject* objects[2] = {rep->sceneObject(), body ? body->sceneObject() : nullptr};
  if (objects[1] == objects[0]) objects[1] = nullptr;
  for (SceneObject* obj : objects) {
    if (!obj) continue;
    // Callbacks may add components or deliver nested events: take this object's list first.
    const std::size_t base = receivers_.size();
    // A type's callbacks are known when it joins the scene: one without a stay handler would get
    // an empty call, and skipping it changes nothing, since a later receiver still sees an
    // interaction that ended meanwhile.
    for (auto& c : obj->components())
      if (!staysOnly || c->TakesZoneStays()) receivers_.push_back(c.get());
    const std::size_t end = receivers_.size();
    bool go = true;
    for (std::size_t i = base; i < end && go; ++i) {
      // Read by index because a nested delivery may grow receivers_ and move its memory. Nested
      // calls add behind this call's part and cut their own off again.
      Component* c = receivers_[i];
      // Asked just before each call: an earlier callback may have destroyed or switched off this
      // component or its object.
      if (c == &obj->transform() || !c->IsAlive() || !obj->IsAlive() || !c->isActiveAndEnabled() || !c->HasStarted())
        continue;
      go = fn(*c);
    }
    receivers_.resize(base);
    if (!go) return;
  }
}

void PhysicsWorld::DeliverExit(const Event& e) {
  // The interaction is gone already; a side destroyed meanwhile simply has no receivers left.
  for (int side = 0; side < 2; ++side) {
    // A side hears of the exit only if it was told of the enter; the interaction may have ended
    // before its turn came.
    if (!e.entered[side]) continue;
    Collider* other = e.rep[1 - side];
    ForEachReceiver(e.rep[side], e.body[side], [&](Component& c) {
      c.OnZoneExit(*other);
      return true;
    });
  }
}

// Keeps the pointer while nothing is erased and searches again after any erasure. A null result
// means the interaction has ended.
PhysicsWorld::Interaction* PhysicsWorld::Lookup::Get() {
  if (!found || seenErasures != world.erasures_) {
    found = true;
    seenErasures = world.erasures_;
    it = world.Find(event.key, event.id, event.at);
  }
  return it;
}

void PhysicsWorld::DeliverEnterOrContact(const Event& e) {
  Lookup lookup{*this, e};
  for (int side = 0; side < 2; ++side) {
    Interaction* it = lookup.Get();
    if (!it) return;  // ended by an earlier callback
    // Set before the callbacks run: if one of them ends the interaction, the exit made at that
    // moment sees the flag, and this side gets its exit.
    it->entered[side] = true;
    Collider* rep = it->rep[side];
    Body* body = it->body[side];
    ForEachReceiver(rep, body, [&](Component& c) {
      // Looked up before each receiver, as the previous one may have ended the interaction or
      // removed the collider that named the other side.
      Interaction* now = lookup.Get();
      if (!now) return false;
      Collider& other = *now->rep[1 - side];
      if (e.type == EventType::Contact) c.OnContact(other);
      else c.OnZoneEnter(other);
      return true;
    });
  }
}

void PhysicsWorld::DeliverStay(const Event& e) {
  Lookup lookup{*this, e};
  for (int side = 0; side < 2; ++side) {
    Interaction* it = lookup.Get();
    if (!it) return;
    // Read from the table, not from the event: the event's copy was made in Merge, before this
    // step's enters were delivered.
    if (!it->entered[side]) continue;
    ForEachReceiver(it->rep[side], it->body[side], [&](Component& c) {
      Interaction* now = lookup.Get();
      if (!now) return false;
      c.OnZoneStay(*now->rep[1 - side]);
      return true;
    }, true);
  }
}

// Exits go first, so an object passing from one zone into another hears that it left before it
// hears that it entered. Stays come after the enters they depend on.
void PhysicsWorld::Deliver() {
  for (const Event& e : exits_) DeliverExit(e);
  for (const Event& e : enters_) DeliverEnterOrContact(e);
  for (const Event& e : stays_) DeliverStay(e);
}

// ---- queries ---------------------------------------------------------------------------------

std::vector<Collider*> PhysicsWorld::OverlapShape(const WorldShape& shape, std::uint32_t layerMask,
                                                  QueryTriggers triggers) const {
  // Tests every registered collider against its present shape, so objects moved or colliders added
  // since the last step are seen where they are now.
  std::vector<Collider*> found;
  for (int s : order_) {
    Collider* c = slots_[static_cast<std::size_t>(s)].collider;
    // The order may still list slots whose collider left since the last step; those are empty.
    if (!c || !c->isActiveAndEnabled()) continue;
    if (triggers == QueryTriggers::Ignore && c->isTrigger) continue;
    int layer = c->layer();
    if (!ValidLayer(layer) || !((layerMask >> layer) & 1u)) continue;
    if (ShapesOverlap(shape, c->worldShape())) found.push_back(c);
  }
  // The order so far is that of the sweep and shifts as things move; scene order makes the result
  // steady.
  std::sort(found.begin(), found.end(), [](Collider* a, Collider* b) { return a->SceneOrder() < b->SceneOrder(); });
  return found;
}

std::vector<Collider*> PhysicsWorld::OverlapSphere(const Vec3& center, float radius, std::uint32_t layerMask,
                                                   QueryTriggers triggers) const {
  return OverlapShape(WorldShape::Sphere(center, radius), layerMask, triggers);
}

std::vector<Collider*> PhysicsWorld::OverlapBox(const Vec3& center, const Vec3& halfExtents, const Quat& rotation,
                                                std::uint32_t layerMask, QueryTriggers triggers) const {
  // The box tests need unit axes, and a rotation of another length would stretch them.
  return OverlapShape(WorldShape::Box(center, glm::normalize(rotation), halfExtents), layerMask, triggers);
}

std::vector<Collider*> PhysicsWorld::OverlapCapsule(const Vec3& a, const Vec3& b, float radius, std::uint32_t layerMask,
                                                    QueryTriggers triggers) const {
  return OverlapShape(WorldShape::Capsule(a, b, radius), layerMask, triggers);
}

}  // namespace engine
