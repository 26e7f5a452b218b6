#pragma once
#include <vector>

#include "engine/core/object.hpp"
#include "engine/scene/transform.hpp"
#include "game/core/game_data.hpp"
#include "game/core/manager.hpp"

namespace engine {
class NavAgent;
}

namespace park {

class SlotView;
class BotSlotView;
class ChipFactory;
class ChipMachine;

// The main manager: the live saved record and the park's pads, stations and employees.
class Game : public Manager {
  JP_COMPONENT(Game)
 public:
  // Resolved once through GameManager.GetManager and held while it lives.
  static Game* Instance();
  // Game.Instance.Save(), with a logged error instead when there is no Game.
  static void SaveLiveRecord();

  // Loads the saved record, writing the catalogue's default record first when there is none.
  void Init() override;
  // Hands every pad its record; pads without a record are switched off.
  void StartGame() override;
  // Writes the live record to the store.
  void Save();

  void OnStart() override;
  void Describe(engine::Fields& f) override;

  std::vector<engine::Ref<SlotView>> slotViews;        // pad i belongs to gameData.slotDatas[i]
  std::vector<engine::Ref<BotSlotView>> botSlotViews;  // pad i belongs to gameData.botDatas[i]
  GameData gameData;                                   // the live record
  std::vector<engine::Ref<engine::Transform>> getBoxPos;   // where factory employees pick boxes
  std::vector<engine::Ref<engine::SceneObject>> BotsFactory;  // factory employees that exist
  std::vector<engine::Ref<ChipFactory>> chipFactorys;
  std::vector<engine::Ref<ChipMachine>> chipMachines;
  std::vector<engine::Ref<engine::NavAgent>> EmployeAgents;
  engine::Ref<engine::Transform> Player;  // found by the tag "Player" at start

 private:
  inline static engine::Ref<Game> instance;
};

}  // namespace park
