/*
 * Takes payment for a station slot and turns a fully paid price into a level. Initialize has to
 * come first, since it binds the pad to the live record that slotData then hands to the other
 * methods. SpendMoney lowers that record's cost by a rounded step; when the rounded cost reaches
 * zero, Upgrade raises the level, sets the next cost, moves the park revenue and creates the body
 * if there is none. Price is derived from cost and has to be reset whenever a new cost is set.
 * UpdateInfo shows the outcome on the pad.
 */
#include "game/economy/slot_view.hpp"

#include <array>
#include <string>

#include "engine/core/log.hpp"
#include "engine/scene/scene.hpp"
#include "engine/ui/world_label.hpp"
#include "game/core/game.hpp"
#include "game/core/game_resource.hpp"
#include "game/core/park_context.hpp"
#include "game/core/slot_resource.hpp"
#include "game/economy/money_effect.hpp"
#include "game/economy/slot_base.hpp"

namespace park {

namespace {

// Park revenue per minute that a chip machine adds at levels 1 to 10.
constexpr std::array<double, 10> kChipMachineRevenue = {100, 120, 140, 160, 180, 200, 250, 500, 750, 1000};

bool IsMachine(SlotData::Type type) { return type == SlotData::Type::ChipMachine || type == SlotData::Type::CardMachine; }

}  // namespace

void SlotView::Describe(engine::Fields& f) {
  f("_slotResource", _slotResource);
  f("Number", Number);
  f("title", title);
  f("cost", cost);
  f("spendCount", spendCount);
  f("parent", parent);
  f("upgrade", upgrade);
  f("levelMax", levelMax);
  f("unlockIcon", unlockIcon);
  f("upgradeIcon", upgradeIcon);
  f("g", g);
  f("Machines", Machines);
  // The key holds the scene's own record. The link to the live record is not described, so a
  // loaded pad has to go through Initialize to get it.
  f("slotData", sceneSlotData_);
  f("Price", Price);
  f("slotBase", slotBase);
  f.Action("SpendMoney", &SlotView::SpendMoney);
  f.Action("UpdateInfo", &SlotView::UpdateInfo);
}

SecuredDouble SlotView::CostMax() { return SecuredDouble(0.0); }

bool SlotView::IsMaxLevel() { return true; }

// Looks the record up again on every call from the Game reference and an index, so no pointer into
// slotDatas is kept that could dangle. Do not hold the returned reference across a change to that
// list.
SlotData& SlotView::slotData() {
  if (Game* game = liveGame_.Get())
    if (liveIndex_ >= 0 && liveIndex_ < game->gameData.SlotCount())
      return game->gameData.slotDatas[static_cast<std::size_t>(liveIndex_)];
  return sceneSlotData_;
}

const SlotData& SlotView::slotData() const { return const_cast<SlotView*>(this)->slotData(); }

// Before Initialize has filled _slotResource, each call goes to the catalogue; without a catalogue
// the result is null.
SlotResource* SlotView::slotResource() const {
  if (_slotResource) return _slotResource.get();
  auto catalogue = GameResource::Instance();
  return catalogue ? catalogue->SlotResourceWithType(slotData().type).get() : nullptr;
}

engine::SceneObject* SlotView::Prefab() const {
  SlotResource* resource = slotResource();
  return resource ? resource->prefab.Get() : nullptr;
}

SecuredDouble SlotView::Cost() const { return slotData().cost.Round(); }

SecuredDouble SlotView::SpendValue() const { return SecuredDouble(Price).Round(); }

// Level 1 is entry 0, so level 7 gives entry 6, which is 250. Level 0, levels above 10 and other
// slot types give 0, which AddRevenue and RemoveRevenue take as nothing to report.
double SlotView::RevenueContribution(SlotData::Type type, std::int32_t level) {
  if (type != SlotData::Type::ChipMachine || level < 1 || level > static_cast<std::int32_t>(kChipMachineRevenue.size()))
    return 0;
  return kChipMachineRevenue[static_cast<std::size_t>(level - 1)];
}

int SlotView::LevelIndex(std::size_t count) {
  const std::int32_t level = slotData().level;
  // One flag serves all three cases below: after a pad's first warning, a different one on the
  // same pad is dropped too.
  auto warn = [&](const std::string& why) {
    if (warnedLevel_) return;
    warnedLevel_ = true;
    engine::Log::Warning("[SlotView] " + sceneObject()->Path() + ": level " + std::to_string(level) + " " + why);
  };
  if (count == 0) {
    warn("has no level table; the pad stays at its top level");
    return -1;
  }
  if (level < 0) {
    warn("is below the level table; its first entry is used");
    return 0;
  }
  // Negative levels have returned by now; cast to size_t, -1 would become a huge value and land
  // here. Level 7 in a table of 5 entries gives index 4.
  if (static_cast<std::size_t>(level) >= count) {
    warn("lies beyond its level table of " + std::to_string(count) + " entries; the pad stays at its top level");
    return static_cast<int>(count) - 1;
  }
  return level;
}

// Divides the unrounded cost: 250 in 10 steps gives 25. Payments lower the cost but leave Price
// alone, so the steps keep their size until a new price is set.
void SlotView::ResetPrice() { Price = slotData().cost.Value() / static_cast<double>(spendCount); }

void SlotView::Initialize(SlotData& data) {
  if (!_slotResource) {
    // On the first call the live record is not bound yet, so the type comes from the record
    // configured in the scene, not from `data`.
    if (auto catalogue = GameResource::Instance()) _slotResource = catalogue->SlotResourceWithType(slotData().type);
    if (!_slotResource)
      engine::Log::Error("[SlotView] " + sceneObject()->Path() + ": no station resource for its slot type");
  }

  // A negative index marks a record outside the game's list.
  const int index = data.Index();
  Game* game = Game::Instance();
  if (game && index >= 0) {
    liveGame_ = game;
    liveIndex_ = index;
  } else {
    // Not a record of the live game: the pad works on its own copy, which nothing saves.
    engine::Log::Warning("[SlotView] " + sceneObject()->Path() + " was given a record that is not in the game record");
    liveGame_.Reset();
    liveIndex_ = -1;
    sceneSlotData_ = data;
  }

  // Needs the binding above, since it reads the cost through slotData. A cost of zero is filled in
  // by UpdateInfo, which then resets Price again.
  ResetPrice();
  if (slotData().level > 0) CreateBody(true);
  UpdateInfo();
}

void SlotView::CreateBody(bool atGameStart) {
  engine::Scene* s = scene();
  if (!s) return;
  if (Machines) {
    engine::SceneObject* body = g.Get();
    if (!body) {
      engine::Log::Error("[SlotView] " + sceneObject()->Path() + " has no machine body in g");
      return;
    }
    body->SetActive(true);
    slotBase = body->GetComponent<SlotBase>();
    // Only at game start: during a purchase Upgrade has already added the revenue, and adding it
    // here too would count it twice.
    if (atGameStart) AddRevenue();
  } else {
    engine::SceneObject* prefab = Prefab();
    if (!prefab) {
      engine::Log::Error("[SlotView] " + sceneObject()->Path() + ": its station resource has no body template");
      return;
    }
    engine::Transform* at = parent ? parent.Get() : transform();
    engine::SceneObject* body = s->Instantiate(*prefab, at->position(), at->rotation(), at);
    body->transform().SetLocalPosition(engine::Vec3(0));
    body->transform().SetLocalRotation(engine::QuatIdentity());
    slotBase = body->GetComponent<SlotBase>();
  }

  // slotBase is set before this point so that the pad can already reach its body while the body
  // initializes.
  SlotBase* base = slotBase.Get();
  if (!base) {
    engine::Log::Error("[SlotView] " + sceneObject()->Path() + ": the station body has no SlotBase");
    return;
  }
  base->Initialize(this);

  // The body itself is the machine: ChipMachine derives from SlotBase.
  if (IsMachine(slotData().type) && !base->JoinMachineList())
    engine::Log::Error("[SlotView] " + sceneObject()->Path() + ": the machine body has no ChipMachine");
}

void SlotView::AddRevenue() {
  const double amount = RevenueContribution(slotData().type, slotData().level);
  if (amount == 0) return;
  if (ParkContext* park = ParkContext::Of(*this)) park->ParkRevenueChanged(amount);
}

// Works out the amount from the current level, so it has to run before the level changes;
// afterwards it would take off the new level's amount.
void SlotView::RemoveRevenue() {
  const double amount = RevenueContribution(slotData().type, slotData().level);
  if (amount == 0) return;
  if (ParkContext* park = ParkContext::Of(*this)) park->ParkRevenueChanged(-amount);
}

void SlotView::UpdateInfo() {
  SlotData& data = slotData();
  // Compares the rounded cost, so a remainder of 0.4 also counts as zero. Price is reset along
  // with the cost because it is derived from it.
  if (Cost() == 0) {
    data.cost = CostMax();
    ResetPrice();
  }
  if (engine::WorldLabel* label = title.Get())
    label->SetText(data.level == 0 ? std::string(kUnlockTitle) : kLevelTitle + std::to_string(data.level));
  if (engine::WorldLabel* label = cost.Get()) label->SetText(Cost().FormattedString());
  const bool top = IsMaxLevel();
  if (engine::SceneObject* obj = upgrade.Get()) obj->SetActive(!top);
  if (engine::SceneObject* obj = levelMax.Get()) obj->SetActive(top);
  if (engine::SceneObject* obj = unlockIcon.Get()) obj->SetActive(data.level == 0);
  if (engine::SceneObject* obj = upgradeIcon.Get()) obj->SetActive(data.level != 0);
}

void SlotView::SpendMoney() {
  ParkContext* park = ParkContext::Of(*this);
  // Without a ParkContext there is no tutorial to ask, and the payment goes ahead.
  if (park && !park->TrainingLetsPay(*sceneObject())) return;
  SlotData& data = slotData();
  Game* game = Game::Instance();
  if (!game) return;
  GameData& record = game->gameData;

  // With a Price of 0 the step would be 0 and the debt would not shrink, so a chip factory derives
  // it again first.
  if (data.type == SlotData::Type::ChipFactory && Price == 0) ResetPrice();
  const SecuredDouble step = SpendValue();
  const SecuredDouble owed = Cost();

  // Example: a cost of 105 in 10 steps makes Price 10.5, which rounds to a step of 10. Ten steps
  // leave 5 owed; the next step of 10 exceeds that, so the last block takes just 5.
  if (step <= owed) {
    if (record.SpentCoin(step)) {
      data.SpendCost(step);
    } else if (park && !park->TrainingCompleted()) {
      // During the tutorial a short balance pays nothing.
      return;
    } else {
      // The balance does not cover a step, so all of it goes in: with a step of 10 and 7 in hand,
      // 7 is paid. The test on step keeps a refusal for another reason from emptying the balance.
      const SecuredDouble all = record.money;
      if (step > all && record.SpentCoin(all)) data.SpendCost(all);
    }
  }
  // step and owed were copied before any payment, so this block and the one above cannot both pay
  // in one call.
  if (step > owed) {
    if (record.SpentCoin(owed)) data.SpendCost(owed);
  }
  // Rounding half to even turns a remainder of 0.5 into 0, so the purchase counts as paid.
  if (data.cost.Round() <= 0) Upgrade();
  UpdateInfo();
}

void SlotView::Upgrade() {
  SlotData& data = slotData();
  // Old contribution out before the level rises, new one in after it: a chip machine going from
  // level 3 to 4 reports -140, then +160. At level 0 there is nothing to take off.
  RemoveRevenue();
  ParkContext* park = ParkContext::Of(*this);
  // Tested before data.Upgrade(), while level 0 still marks the first purchase; later upgrades
  // open no location.
  if (data.level < 1 && park) {
    if (park->TrainingQuestNumber() == 0) park->TrainingComplete();
    park->OpenLocation(*sceneObject());
  }
  data.Upgrade();
  // Reads the level table at the new level, so it has to follow data.Upgrade(); ResetPrice in turn
  // needs the new cost.
  data.cost = CostMax();
  ResetPrice();
  AddRevenue();
  // Comes after the level change so that a new body starts at the level just bought. Later
  // upgrades find slotBase set and only refresh the body.
  if (!slotBase) CreateBody(false);
  if (SlotBase* base = slotBase.Get()) base->UpdateInfo();
  UpgradeEffect();
  if (engine::SceneObject* obj = upgrade.Get())
    if (MoneyEffect* effect = obj->GetComponent<MoneyEffect>()) effect->StopSpend();
}

void SlotView::UpgradeEffect() {
  const engine::Vec3 at = transform()->position();
  auto catalogue = GameResource::Instance();
  engine::SceneObject* effect = catalogue ? catalogue->upgradeEffect.Get() : nullptr;
  if (!effect) {
    // Once for the whole game: every purchase would repeat it.
    static bool warned = false;
    if (!warned) {
      warned = true;
      engine::Log::Warning("[SlotView] GameResource.upgradeEffect is not set: purchases and upgrades show no effect");
    }
  } else if (engine::Scene* s = scene()) {
    engine::SceneObject* copy = s->Instantiate(*effect, at, engine::QuatIdentity());
    // Each purchase makes its own copy; the delayed destroy keeps them from piling up in the
    // scene.
    s->Destroy(copy, kUpgradeEffectLifetime);
  }
  // Stands outside the branches above, so it is called even when no effect template is set.
  if (ParkContext* park = ParkContext::Of(*this)) park->PlayUpgrade(at);
}

}  // namespace park
