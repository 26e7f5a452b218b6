#pragma once
#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "engine/physics/overlap.hpp"

namespace engine {

class Scene;
class Collider;
class Body;
class Component;
class Transform;
class PhysicsSettings;

enum class QueryTriggers { Include = 0, Ignore = 1 };

// Zones and contacts of one scene (the app owns one: App::Current().physics()). Colliders join
// when they are enabled on an active object and leave when switched off, deactivated or
// destroyed. Two colliders meet when their layers meet, at least one of them has a Body and they
// do not belong to the same body.
//
// Each physics step, for every pair of sides that overlap, where a side is a body (all its
// colliders together) or a collider without a body:
// - with a trigger among the overlapping colliders: OnZoneEnter on the step the overlap starts,
//   OnZoneStay on that step and every later step it lasts, OnZoneExit on the step it ends;
// - with two solids touching: OnContact on the step they start to touch.
// Both sides get each call: every active, enabled, started component of the side's collider's
// object, and of the body's object when that is another (parent) object; the argument is the
// other side's collider. Within a step exits come first, then enters and contacts, then stays,
// each in scene order of the sides. A collider that stops taking part (disabled, deactivated,
// destroyed, or its body gone) ends its overlaps at once: the sides still active get their exit
// there and then. A collider that appears takes part from the step after its start, so an
// overlap that exists when an object appears begins at that step.
class PhysicsWorld {
 public:
  static constexpr int kLayerCount = 32;
  static constexpr std::uint32_t kAllLayers = 0xffffffffu;

  PhysicsWorld();
  ~PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  // One physics step: non-kinematic bodies move, then overlaps are found and this step's events
  // are delivered. The app calls it after every step's OnPhysicsStep callbacks.
  void Step(Scene& scene);

  // ---- layers: which layer pairs meet (all of them by default) -----------------------------
  bool LayersMeet(int a, int b) const;
  void SetLayersMeet(int a, int b, bool meet);
  // Every pair meets again; only layer 0 keeps a name, "Default".
  void ResetLayers();
  // -1 for a name no layer has.
  int LayerFromName(std::string_view name) const;
  // "" for an unnamed or out-of-range layer.
  const std::string& LayerName(int layer) const;
  bool SetLayerName(int layer, std::string name);
  // Bits of the named layers, for queries; unknown names are logged and left out.
  std::uint32_t LayerMask(std::initializer_list<std::string_view> names) const;
  // Replaces names, matrix and gravity; an invalid set changes nothing and returns false.
  bool ApplySettings(const PhysicsSettings& settings, std::string* error = nullptr);
  // Loads a PhysicsSettings asset from content and applies it.
  bool LoadSettings(const std::string& path, std::string* error = nullptr);

  const Vec3& gravity() const { return gravity_; }
  void SetGravity(const Vec3& g) { gravity_ = g; }

  // ---- queries: active, enabled colliders where they stand now, in scene order -------------
  // The pointers are for immediate use; keep a Ref to hold on to one.
  std::vector<Collider*> OverlapSphere(const Vec3& center, float radius, std::uint32_t layerMask = kAllLayers,
                                       QueryTriggers triggers = QueryTriggers::Include) const;
  std::vector<Collider*> OverlapBox(const Vec3& center, const Vec3& halfExtents, const Quat& rotation = QuatIdentity(),
                                    std::uint32_t layerMask = kAllLayers,
                                    QueryTriggers triggers = QueryTriggers::Include) const;
  std::vector<Collider*> OverlapCapsule(const Vec3& a, const Vec3& b, float radius,
                                        std::uint32_t layerMask = kAllLayers,
                                        QueryTriggers triggers = QueryTriggers::Include) const;
  std::vector<Collider*> OverlapShape(const WorldShape& shape, std::uint32_t layerMask = kAllLayers,
                                      QueryTriggers triggers = QueryTriggers::Include) const;

  std::size_t ColliderCount() const;
  std::uint64_t StepCount() const { return stepCount_; }
  // Zone overlaps in force after the last step (a debugging aid).
  std::size_t ZoneOverlapCount() const;

 private:
  friend class Collider;
  friend class Body;

  enum class Kind : std::uint8_t { Zone = 0, Contact = 1 };
  // A pair of sides, each named by the scene order of its body (or of its lone collider).
  struct Key {
    std::uint64_t side0 = 0, side1 = 0;
    Kind kind = Kind::Zone;
    friend bool operator==(const Key&, const Key&) = default;
  };
  struct Link {
    Collider* collider[2];
  };
  struct Interaction {
    Key key;
    std::uint64_t id = 0;
    Collider* rep[2] = {nullptr, nullptr};
    Body* body[2] = {nullptr, nullptr};
    bool entered[2] = {false, false};
    std::vector<Link> links;  // overlapping collider pairs, by scene order
  };
  enum class EventType : std::uint8_t { Enter, Stay, Exit, Contact };
  struct Event {
    EventType type;
    Key key;
    std::uint64_t id;
    Collider* rep[2];
    Body* body[2];
    bool entered[2];
    std::size_t at = 0;  // where the interaction stood in the table when the event was made
  };
  struct Slot {
    Collider* collider = nullptr;
    Body* body = nullptr;
    bool cacheValid = false;
    std::vector<const Transform*> chain;  // the collider's transform up to its root
    std::uint64_t parentChanges = 0;      // Transform::ParentChanges() when the chain was checked
  };
  struct Proxy {
    WorldShape shape;
    std::uint64_t shapeStamp = 0;  // the collider's shape stamp when `shape` was copied
    std::uint64_t placedStamp = 0;  // the shape stamp its sweep entry's bounds were taken from
    // Of `shape`'s bounds: all finite; the centre and its square, as the sweep's spread sums them.
    bool finite = false;
    double mid[3] = {0, 0, 0}, midSq[3] = {0, 0, 0};
    Collider* collider = nullptr;
    Body* body = nullptr;
    std::uint64_t seq = 0;
    std::uint64_t side = 0;
    int layer = 0;
    bool trigger = false;
  };
  // What the sweep reads, packed together: bounds along the sweep axis (lo, hi) and the other two.
  struct SweepEntry {
    float lo, hi, min1, max1, min2, max2;
    std::uint64_t side;
    int slot;
    int layer;
    bool hasBody;
  };
  struct Record {
    Key key;
    Collider* collider[2];
    std::uint64_t seq[2];
    Body* body[2];
    friend bool operator==(const Record&, const Record&) = default;
  };
  // Whether two shapes, known by their stamps, overlapped when last tested in this order.
  struct PairResult {
    std::uint64_t stamp[2];
    bool overlap;
  };

  void AddCollider(Collider& c);
  void RemoveCollider(Collider& c);
  void AddBody(Body& b);
  void RemoveBody(Body& b);
  void BodyChanged(const Body& b);

  void MoveBodies(Scene& scene);
  void Gather(Scene& scene);
  // The body of a collider whose chain of parents may have changed since it was last checked.
  Body* CachedBody(Slot& slot);
  void FindOverlaps();
  // Two entries whose bounds meet on all three axes.
  void TestPair(const SweepEntry& a, const SweepEntry& b);
  void Merge();
  // ShapesOverlap for two proxies, from the last step's result while both shapes are the same.
  bool ProxiesOverlap(const Proxy& a, const Proxy& b);
  void Deliver();
  void DeliverExit(const Event& e);
  void DeliverEnterOrContact(const Event& e);
  void DeliverStay(const Event& e);
  // `at` is where to look first.
  Interaction* Find(const Key& key, std::uint64_t id, std::size_t at);
  // An event's interaction, looked up again only after the table lost entries (callbacks that
  // switch colliders off erase them; nothing is inserted while events are delivered).
  struct Lookup {
    PhysicsWorld& world;
    const Event& event;
    Interaction* it = nullptr;
    std::uint64_t seenErasures = 0;
    bool found = false;
    Interaction* Get();
  };
  static Event MakeEvent(EventType type, const Interaction& it, std::size_t at = 0);
  // Calls `fn` with every receiving component of one side until it returns false; with
  // `staysOnly`, only those whose type handles zone stays.
  template <class F>
  void ForEachReceiver(Collider* rep, Body* body, F&& fn, bool staysOnly = false);

  std::array<std::uint32_t, kLayerCount> meets_{};
  std::array<std::string, kLayerCount> layerNames_;
  Vec3 gravity_{0, -9.81f, 0};

  std::vector<Slot> slots_;
  std::vector<int> freeSlots_;
  std::vector<int> order_;  // slots, sorted along sweepAxis_ as of the last step
  std::vector<Proxy> proxies_;  // by slot
  std::vector<SweepEntry> sweep_;  // the colliders taking part this step, sorted by lo
  std::size_t sweepKept_ = 0;  // entries of sweep_ that are the last step's, placed along its axis
  std::vector<int> idle_;
  std::vector<std::size_t> withBody_;  // positions in sweep_ of entries with a body
  std::vector<Body*> bodies_;
  std::vector<int> freeBodySlots_;
  std::vector<const Transform*> bodyChanges_;
  bool manyBodyChanges_ = false;
  int sweepAxis_ = 0;

  std::vector<Record> records_;
  // The records the table was last merged from, while nothing else changed the table: the same
  // records again leave it as it stands.
  std::vector<Record> mergedRecords_;
  bool tableFromRecords_ = false;
  std::vector<PairResult> pairResults_, lastPairResults_;
  std::size_t pairCursor_ = 0;
  std::vector<Interaction> table_;  // sorted by key
  std::vector<Interaction> nextTable_;
  std::vector<std::vector<Link>> spareLinks_;
  std::vector<Event> exits_, enters_, stays_;
  std::vector<Component*> receivers_;  // a stack: nested deliveries push above the outer ones
  std::vector<int> warnedLayers_;
  std::uint64_t nextId_ = 0;
  std::uint64_t erasures_ = 0;
  std::uint64_t stepCount_ = 0;
  bool stepping_ = false;
};

}  // namespace engine
