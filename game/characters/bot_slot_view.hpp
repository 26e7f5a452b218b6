#pragma once
#include <cstdint>

#include "engine/scene/component.hpp"
#include "game/core/bot_data.hpp"
#include "game/core/secured_double.hpp"

namespace engine {
class SceneObject;
class WorldLabel;
}  // namespace engine

namespace park {

class Game;
struct BotResource;

// The purchase pad of one employee slot. While a character stands still on `buy`, its spend
// trigger (a MoneyEffect whose onClick content wires to SpendMoney) pays the price in steps;
// once it is paid the employee is hired: it is created at the pad and starts working, and the
// purchase part disappears for good. At every scene load a hired slot brings its employee back.
//
// The employee number k (FactoryBotNumber) fixes its work places: a factory employee fetches at
// supply point k - 1 for factories 2k - 2 and 2k - 1, a machine employee at factory k - 1.
class BotSlotView : public engine::Component {
  JP_COMPONENT(BotSlotView)
 public:
  static constexpr const char* kTitle = "EMPLOYEE";
  // What the created copy's name contains, by employee kind (the template names).
  static constexpr const char* kFactoryEmployeeName = "BotFactory";
  static constexpr const char* kMachineEmployeeName = "BotMachine";

  // The employee number k.
  std::int32_t FactoryBotNumber = 1;
  // Always shows "EMPLOYEE".
  engine::Ref<engine::WorldLabel> title;
  // The amount owed.
  engine::Ref<engine::WorldLabel> cost;
  // Into how many steps the price is divided.
  float spendCount = 10;
  // The purchase part with its spend trigger; shown while the employee is not hired.
  engine::Ref<engine::SceneObject> buy;
  // The step amount, not rounded; at least 1.
  SecuredDouble spendValue;

  void Describe(engine::Fields& f) override;

  // The employee slot record: after Initialize the live record of Game.gameData (while that
  // Game lives), before it the record configured in the scene.
  BotData& botData();
  const BotData& botData() const;

  // ---- virtual operations, in this order ----
  // Shows `buy` exactly while the employee is not hired; the labels show the title and the
  // amount owed.
  virtual void UpdateInfo();
  // Pays one step; hires once nothing is owed.
  virtual void SpendMoney();
  // Hires the employee.
  virtual void Upgrade();

  // Receives the live record at game start and brings in the employee when one is hired.
  virtual void Initialize(BotData& data);
  // Creates the employee at the pad, numbered from FactoryBotNumber; only when hired.
  void GenBot();

  // ---- derived values ----
  // The catalogue's entry for the record's employee kind; null (logged) without one.
  const BotResource* botResource() const;
  // That entry's employee template.
  engine::SceneObject* Prefab() const;
  // botData().cost rounded half to even.
  SecuredDouble Cost() const;

  // The employee this pad created, once it exists.
  engine::SceneObject* Employee() const { return employee_.Get(); }

 private:
  // The Game whose record this pad holds (the held instance before Initialize).
  Game* LiveGame() const;

  BotData sceneBotData_;
  engine::Ref<Game> liveGame_;
  int liveIndex_ = -1;
  engine::Ref<engine::SceneObject> employee_;
};

}  // namespace park
