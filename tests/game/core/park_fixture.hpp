/*
 * Lets core tests start a game without loading a scene file. A test makes a catalogue, installs it
 * itself as the GameResource instance, builds the park and then looks at what reached the pads.
 * The number of pads and the number of records are chosen separately, so a test can make them
 * differ.
 */
#pragma once
// A small park built in code: the manager frame with its managers, a catalogue with a default
// record, and pads that record what the game start handed them.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/engine.hpp"
#include "game/characters/bot_slot_view.hpp"
#include "game/core/game.hpp"
#include "game/core/game_manager.hpp"
#include "game/core/game_resource.hpp"
#include "game/core/player_controller.hpp"
#include "game/core/player_manager.hpp"
#include "game/core/slot_data.hpp"
#include "game/core/ui_manager.hpp"
#include "game/economy/slot_view.hpp"

namespace park_test {

// Initialize does not call the SlotView version, so no view set-up runs. The received pointer
// holds the address of the record itself, so a test can check identity as well as content, and
// calls shows a second initialisation that the pointer alone would hide.
class RecordingSlotView : public park::SlotView {
  JP_COMPONENT(RecordingSlotView)
 public:
  park::SlotData* received = nullptr;
  int calls = 0;
  void Initialize(park::SlotData& data) override {
    received = &data;
    calls++;
  }
};

class RecordingBotSlotView : public park::BotSlotView {
  JP_COMPONENT(RecordingBotSlotView)
 public:
  park::BotData* received = nullptr;
  int calls = 0;
  void Initialize(park::BotData& data) override {
    received = &data;
    calls++;
  }
};

// Types repeat in a cycle of four for slots and two for bots, and only the first slot starts at
// level 1. With five slots, the last has type 0 again, level 0 and an amount of 500; three bots
// get 500, 1000 and 1500.
inline std::shared_ptr<park::GameResource> MakeCatalogue(int slots, int bots, double money = 250) {
  auto catalogue = std::make_shared<park::GameResource>();
  catalogue->gameDataBase.money = money;
  for (int i = 0; i < slots; ++i)
    catalogue->gameDataBase.slotDatas.emplace_back(static_cast<park::SlotData::Type>(i % 4), i == 0 ? 1 : 0,
                                                    100.0 * (i + 1));
  for (int i = 0; i < bots; ++i)
    catalogue->gameDataBase.botDatas.emplace_back(static_cast<park::BotType>(i % 2), 0, 500.0 * (i + 1));
  return catalogue;
}

// Resets what outlives one test: the global state, the held catalogue, the quest hook.
struct CoreTest : ::testing::Test {
  // Must stay above scene, whose initialiser calls app.scene(); members are built in the order
  // they are declared.
  engine::App app;
  engine::Scene& scene = app.scene();

  CoreTest() {
    park::GameManager::SetState(park::GameState::None);
    park::GameResource::SetInstance(nullptr);
  }
  ~CoreTest() override {
    park::GameManager::SetState(park::GameState::None);
    park::GameResource::SetInstance(nullptr);
  }
};

// The pointers are borrowed: the scene owns the objects, so a Park must not be used after its
// scene is cleared.
struct Park {
  park::GameManager* frame = nullptr;
  park::Game* game = nullptr;
  park::UIManager* ui = nullptr;
  park::PlayerManager* player = nullptr;
  park::PlayerController* controller = nullptr;
  std::vector<RecordingSlotView*> pads;
  std::vector<RecordingBotSlotView*> botPads;
};

// Builds the frame the way a loaded scene does: everything exists before anything wakes.
inline Park BuildPark(engine::Scene& scene, int pads = 0, int botPads = 0) {
  Park p;
  scene.BeginBuild();
  engine::SceneObject* root = scene.CreateObject("Managers");
  p.frame = root->AddComponent<park::GameManager>();
  p.game = scene.CreateObject("Game", &root->transform())->AddComponent<park::Game>();
  p.ui = scene.CreateObject("UIManager", &root->transform())->AddComponent<park::UIManager>();
  p.player = scene.CreateObject("PlayerManager", &root->transform())->AddComponent<park::PlayerManager>();
  p.controller = scene.CreateObject("PlayerController", &root->transform())->AddComponent<park::PlayerController>();
  // The list has to be filled before EndBuild, because the frame wakes there and would otherwise
  // find no managers.
  p.frame->managers = {p.game, p.ui, p.player, p.controller};
  for (int i = 0; i < pads; ++i) {
    auto* pad = scene.CreateObject("Pad" + std::to_string(i))->AddComponent<RecordingSlotView>();
    p.pads.push_back(pad);
    // Pad i takes index i in both lists, so a test can match pads[i] with the view the game holds
    // at the same place.
    p.game->slotViews.emplace_back(pad);
  }
  for (int i = 0; i < botPads; ++i) {
    auto* pad = scene.CreateObject("BotPad" + std::to_string(i))->AddComponent<RecordingBotSlotView>();
    p.botPads.push_back(pad);
    p.game->botSlotViews.emplace_back(pad);
  }
  scene.EndBuild();
  return p;
}

}  // namespace park_test
