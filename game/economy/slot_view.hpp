#pragma once
#include <cstdint>
#include <memory>

#include "engine/scene/component.hpp"
#include "game/core/secured_double.hpp"
#include "game/core/slot_data.hpp"

namespace engine {
class SceneObject;
class Transform;
class WorldLabel;
}  // namespace engine

namespace park {

class Game;
class SlotBase;
class SlotResource;

// The purchase pad of one station slot. It holds the slot's record from the start of the game
// and is the only writer of its level and cost. While a character stands still on it, its spend
// trigger (a MoneyEffect on `upgrade`, whose onClick content wires to SpendMoney) pays the owed
// amount in steps; when nothing is owed any more it buys the next level: the first purchase
// unlocks the station (its body appears), later ones upgrade it.
class SlotView : public engine::Component {
 public:
  static constexpr const char* kUnlockTitle = "UNLOCK";
  static constexpr const char* kLevelTitle = "LEVEL ";
  // What a pad made from a template names its body.
  static constexpr const char* kBodyName = "ChipMachine(Clone)";
  static constexpr double kUpgradeEffectLifetime = 2.0;

  // The station resource; looked up by the record's type at Initialize when unset.
  std::shared_ptr<SlotResource> _slotResource;
  // Pad number (not read by the game).
  std::int32_t Number = 0;
  // "UNLOCK" or the level.
  engine::Ref<engine::WorldLabel> title;
  // The amount owed.
  engine::Ref<engine::WorldLabel> cost;
  // Into how many steps a purchase is divided.
  float spendCount = 10;
  // Where a body made from the resource's template is placed.
  engine::Ref<engine::Transform> parent;
  // The active part of the pad, with its spend trigger: shown while a further purchase exists.
  engine::Ref<engine::SceneObject> upgrade;
  // The top-level display: shown when no further purchase exists.
  engine::Ref<engine::SceneObject> levelMax;
  // What the pad buys, drawn on it: the station while it is still to open, then its upgrade.
  // Either may be unset.
  engine::Ref<engine::SceneObject> unlockIcon;
  engine::Ref<engine::SceneObject> upgradeIcon;
  // For machine pads: the machine body already placed in the scene, inactive until unlocked.
  engine::Ref<engine::SceneObject> g;
  // True: the body is `g`; false: it is made from the resource's template.
  bool Machines = false;
  // One step of a purchase, before rounding.
  double Price = 0;
  // The station body, once it exists.
  engine::Ref<SlotBase> slotBase;

  void Describe(engine::Fields& f) override;

  // The slot record: after Initialize the live record of Game.gameData (while that Game lives),
  // before it the record configured in the scene.
  SlotData& slotData();
  const SlotData& slotData() const;

  // ---- virtual operations, in this order ----
  // What the next purchase costs by the level table, rounded. The factory and machine pads read
  // their own tables; a pad without a table has nothing to sell: 0.
  virtual SecuredDouble CostMax();
  // No further purchase exists (always so for a pad without a table).
  virtual bool IsMaxLevel();
  // Refreshes the labels and which part of the pad shows; a zero cost is replaced by the table's.
  virtual void UpdateInfo();
  // Pays one step; buys the next level once nothing is owed.
  virtual void SpendMoney();
  // Buys the next level.
  virtual void Upgrade();

  // Receives the live record at game start and builds the body when the slot is bought.
  virtual void Initialize(SlotData& data);
  void UpgradeEffect();

  // ---- derived values ----
  // `_slotResource`, or the catalogue's resource for the record's type.
  SlotResource* slotResource() const;
  // The resource's body template.
  engine::SceneObject* Prefab() const;
  // slotData().cost rounded half to even.
  SecuredDouble Cost() const;
  // Price rounded half to even.
  SecuredDouble SpendValue() const;
  SlotBase* SlotBaseOf() const { return slotBase.Get(); }

  // What a slot of that type and level adds to the park revenue: ChipMachine levels 1 to 10.
  static double RevenueContribution(SlotData::Type type, std::int32_t level);

 protected:
  // The index into a level table of `count` entries for the current level: the level itself,
  // or the top entry (with a warning, once per pad) when the level lies beyond the table.
  // -1 for an empty table.
  int LevelIndex(std::size_t count);
  // Price from the amount owed now.
  void ResetPrice();

 private:
  void CreateBody(bool atGameStart);
  void AddRevenue();
  void RemoveRevenue();

  // The record configured in the scene, and where the live one is.
  SlotData sceneSlotData_;
  engine::Ref<Game> liveGame_;
  int liveIndex_ = -1;
  bool warnedLevel_ = false;
};

}  // namespace park
