// The default park's shell: its sounds, the settings panel behind the gear and the back action,
// the tables of its tabs, the notification at start and the look of the machine floor.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/audio/audio_player.hpp"
#include "engine/audio/silent_audio_backend.hpp"
#include "engine/audio/sound_clip.hpp"
#include "engine/engine.hpp"
#include "engine/input/scripted_input_source.hpp"
#include "engine/platform/notifications.hpp"
#include "engine/platform/platform.hpp"
#include "engine/render/post_process_stack.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/label.hpp"
#include "game/core/game.hpp"
#include "game/core/game_manager.hpp"
#include "game/core/game_resource.hpp"
#include "game/core/park_context.hpp"
#include "game/effects/post_process_volume.hpp"
#include "game/effects/post_process_volume_receiver.hpp"
#include "game/production/chip_machine.hpp"
#include "game/ui/music_button.hpp"
#include "game/ui/ripple_button.hpp"
#include "game/ui/scene_popup.hpp"
#include "game/ui/setting_ui.hpp"
#include "game/ui/sound_button.hpp"
#include "game/ui/sound_controller.hpp"
#include "game/ui/sound_manager.hpp"
#include "game/ui/stack_ui.hpp"
#include "game/ui/tab_manager.hpp"
#include "game/ui/table_view.hpp"
#include "game/ui/table_view_cell.hpp"

namespace {

using engine::Vec3;

// Loads the default park scene for every test and puts the process-wide state back before and
// after it, so that no test sees what another left behind.
struct ParkShellTest : ::testing::Test {
  engine::App app;
  engine::Scene& scene = app.scene();

  // The resets come before the load because loading and the first frames fill this state again.
  // The notification and opened page are counted exactly, so leftovers from an earlier test would
  // break those checks. Two frames let the scene finish starting.
  ParkShellTest() {
    park::GameManager::SetState(park::GameState::None);
    park::GameResource::SetInstance(nullptr);
    park::SoundManager::SetInstance(nullptr);
    engine::Platform::Reset();
    engine::Notifications::Default().Reset();
    std::string error;
    EXPECT_TRUE(app.LoadScene("scenes/park.scene.json", &error)) << error;
    app.RunFrames(2);
  }
  // The body runs before the app member is destroyed, so the shared instances are dropped while
  // the scene still exists.
  ~ParkShellTest() override {
    park::GameResource::SetInstance(nullptr);
    park::SoundManager::SetInstance(nullptr);
    park::GameManager::SetState(park::GameState::None);
    engine::Notifications::Default().Reset();
    engine::Platform::Reset();
  }

  park::StackUI* Stack() { return park::StackUI::Instance(); }
  // Takes the first label found in each visible cell. Empty entries and cells without a label are
  // skipped, so an index into the result counts labelled cells and not table rows.
  std::vector<std::string> VisibleTexts(park::TableView* table) {
    std::vector<std::string> out;
    for (const auto& cell : table->VisibleCells())
      if (cell)
        if (auto* label = cell->sceneObject()->GetComponentInChildren<engine::Label>()) out.push_back(label->text);
    return out;
  }
};

TEST_F(ParkShellTest, TheMusicLoopsAndEveryEffectOfTheCatalogueLoadsQuietAndClean) {
  park::SoundController* controller = park::SoundController::Instance();
  ASSERT_NE(controller, nullptr);
  ASSERT_TRUE(controller->music);
  EXPECT_TRUE(controller->music->isPlaying());
  EXPECT_TRUE(controller->music->loop);
  EXPECT_FALSE(controller->music->mute);
  const double loop = controller->music->clip->length();
  // The loop's length is held between 8 and 16 seconds.
  EXPECT_GE(loop, 8.0);
  EXPECT_LE(loop, 16.0);

  park::SoundManager* catalogue = park::SoundManager::Instance();
  ASSERT_NE(catalogue, nullptr);
  // The music clip goes through the same checks as the six effects of the catalogue.
  for (const auto& clip : {catalogue->buttonClick, catalogue->getMoney, catalogue->collectMoney, catalogue->upgrade,
                           catalogue->getObject, catalogue->machineGet, controller->music->clip}) {
    ASSERT_NE(clip, nullptr);
    ASSERT_FALSE(clip->samples.empty()) << clip->name;
    int peak = 0;
    // The peak is the largest distance from zero on either side. It must lie above 3276 and below
    // 16383, that is between a tenth and a half of the 16-bit range.
    for (std::int16_t s : clip->samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
    EXPECT_LT(peak, 32767 / 2) << clip->name << " plays too loud";
    EXPECT_GT(peak, 32767 / 10) << clip->name << " is nearly silent";
    // A first sample far from zero would make the output jump when the clip starts, which is heard
    // as a click.
    EXPECT_LT(std::abs(clip->samples.front()), 2000) << clip->name << " starts with a click";
  }

  // Machines spin their reels to their own clip.
  engine::SceneObject* machine = engine::Resources::LoadTemplate("templates/production/machine_body.json");
  // This is the template itself, so the check needs no machine standing in the park.
  ASSERT_NE(machine, nullptr);
  ASSERT_NE(machine->GetComponent<park::ChipMachine>(), nullptr);
  EXPECT_NE(machine->GetComponent<park::ChipMachine>()->leaveSound, nullptr);

  // The stations' sounds reach the catalogue.
  app.audio().silentBackend()->ClearPlays();
  park::ParkContext::Of(scene).PlayUpgrade(Vec3(2, 0, 4));
  // The play list was cleared just before, so sounds from the start of the scene do not count and
  // exactly one entry must come from this call.
  ASSERT_EQ(app.audio().silentBackend()->Plays().size(), 1u);
  EXPECT_EQ(app.audio().silentBackend()->Plays()[0].clipName, "upgrade");
}

TEST_F(ParkShellTest, TheGearAndTheBackActionOpenTheSettingsWithBothSwitches) {
  engine::SceneObject* gear = scene.FindByPath("HUD/SettingsButton");
  ASSERT_NE(gear, nullptr);
  // The click opens the panel at once: the stack's current entry is read without running a frame.
  gear->GetComponent<park::RippleButton>()->Click();
  auto* settings = dynamic_cast<park::SettingUI*>(Stack()->Current());
  ASSERT_NE(settings, nullptr);
  // The names cross over here: SoundButton is the switch for the music and MusicButton the one for
  // the effects.
  auto* music = settings->sceneObject()->GetComponentInChildren<park::SoundButton>();
  auto* effects = settings->sceneObject()->GetComponentInChildren<park::MusicButton>();
  ASSERT_NE(music, nullptr);
  ASSERT_NE(effects, nullptr);
  music->GetComponent<park::RippleButton>()->Click();
  // One click has to change both the player and the picture. The music is muted and the button
  // shows its off sprite.
  EXPECT_TRUE(park::SoundController::Instance()->music->mute);
  EXPECT_EQ(music->image->sprite, music->off);

  // The back action is scripted and takes effect in the frame that follows, so each Back is paired
  // with one RunFrames.
  auto& input = app.input().UseScripted();
  input.Back();
  app.RunFrames(1);
  // The settings are on top, so the first back closes them and leaves the calendar open.
  EXPECT_EQ(Stack()->Current(), nullptr);
  // The day's calendar opened at start, before the settings: the next back closes it, and only
  // with nothing open does the back action open the settings.
  ASSERT_NE(park::ScenePopup::Newest(scene), nullptr);
  input.Back();
  app.RunFrames(1);
  EXPECT_EQ(park::ScenePopup::Newest(scene), nullptr);
  // The back that closed the calendar must not open the settings as well. One press does one
  // thing.
  EXPECT_EQ(Stack()->Current(), nullptr);
  input.Back();
  app.RunFrames(1);
  // The third back finds nothing open and brings up the settings.
  EXPECT_NE(dynamic_cast<park::SettingUI*>(Stack()->Current()), nullptr);
}

TEST_F(ParkShellTest, TheHelpAndParkTabsListTheirTexts) {
  Stack()->OpenSettings();
  app.RunFrames(1);
  auto* settings = dynamic_cast<park::SettingUI*>(Stack()->Current());
  ASSERT_NE(settings, nullptr);
  auto* tabs = settings->sceneObject()->GetComponentInChildren<park::TabManager>();
  ASSERT_NE(tabs, nullptr);

  tabs->OpenTab("Help");
  // The tab's table gets a frame to build its cells before they are read.
  app.RunFrames(1);
  auto* help = settings->sceneObject()->GetComponentInChildren<park::TableView>();
  ASSERT_NE(help, nullptr);
  std::vector<std::string> texts = VisibleTexts(help);
  // The size is asserted first because the next lines index into the list.
  ASSERT_GE(texts.size(), 3u);
  EXPECT_EQ(texts[0], "Getting started");
  EXPECT_EQ(texts[1], "Drag anywhere on the screen to walk.");

  // The balance reads as the HUD's counter shows it, in whole money.
  park::Game::Instance()->gameData.money = park::SecuredDouble(263.33);
  // The balance is set before the tab opens, so the table is built from the new amount. 263.33
  // must read as 263.
  tabs->OpenTab("Park");
  app.RunFrames(1);
  auto* stats = settings->sceneObject()->GetComponentInChildren<park::TableView>();
  ASSERT_NE(stats, nullptr);
  // The search has to land on the Park tab's own table. Finding the Help table again would mean
  // that the old tab is still the first one in the panel.
  ASSERT_NE(stats, help);
  texts = VisibleTexts(stats);
  ASSERT_GE(texts.size(), 2u);
  EXPECT_EQ(texts[0], "Money");
  EXPECT_EQ(texts[1], "Balance: 263");
}

TEST_F(ParkShellTest, EachStartSchedulesTheNotificationAndOnlyLogsTheStoreAppPage) {
  // Exactly one entry is expected, so a start that scheduled the notification twice would fail
  // here.
  ASSERT_EQ(engine::Notifications::Default().Scheduled().size(), 1u);
  EXPECT_EQ(engine::Notifications::Default().Scheduled()[0].title, "Your park misses you!");
  const auto& opened = engine::Platform::OpenedUrls();
  ASSERT_EQ(opened.size(), 1u);
  // rfind with position 0 can match only at the very beginning, so a result of 0 means that the
  // address starts with this prefix. What follows the prefix is left open.
  EXPECT_EQ(opened[0].rfind("market://details?id=", 0), 0u);
}

TEST_F(ParkShellTest, TheCameraTakesTheMachineFloorsLookOverTheMachinesAndLosesItAway) {
  engine::SceneObject* camera = scene.Find("Main Camera");
  ASSERT_NE(camera, nullptr);
  auto* receiver = camera->GetComponent<park::PostProcessVolumeReceiver>();
  ASSERT_NE(receiver, nullptr);
  ASSERT_TRUE(receiver->Ready());
  // The receiver keeps the original profile and hands the camera a copy. Volumes change the copy,
  // while the original stays as the base to compare with and return to.
  const auto base = receiver->_profileOriginal;
  auto* stack = camera->GetComponent<engine::PostProcessStack>();
  EXPECT_EQ(stack->profile, receiver->_profileCopy);
  // Before the player moves, the copy still equals the base, so the later differences come from
  // the volume.
  EXPECT_FLOAT_EQ(stack->profile->bloom.settings.intensity, base->bloom.settings.intensity);

  // Standing among the machines puts the camera, which follows the player, inside the core.
  engine::SceneObject* volumeObject = scene.Find("MachineFloorLook");
  ASSERT_NE(volumeObject, nullptr);
  auto* volume = volumeObject->GetComponent<park::PostProcessVolume>();
  engine::SceneObject* player = scene.Find("Player");
  ASSERT_NE(player, nullptr);
  const Vec3 core = volumeObject->transform().position();
  // The camera keeps a distance from the player, so the player stands 10 units further along z to
  // bring the camera itself to the core.
  player->transform().SetPosition(Vec3(core.x, 0, core.z + 10));
  // The camera follows over time instead of jumping, so it gets 240 frames to arrive before its
  // position is judged.
  app.RunFrames(240);
  EXPECT_GT(volume->GradientPercentage(camera->transform().position()), 0.99f);
  EXPECT_GT(stack->profile->bloom.settings.intensity, base->bloom.settings.intensity);
  EXPECT_GT(stack->profile->colorGrading.settings.basic.saturation, base->colorGrading.settings.basic.saturation);
  // Blending must not write through to the original profile. If it did, the base would drift and
  // the look could not be restored.
  EXPECT_FLOAT_EQ(base->bloom.settings.intensity, 0.35f);

  // Back at the supply point the camera is out of the volume and the base look is back.
  player->transform().SetPosition(Vec3(-10, 0, 7));
  app.RunFrames(240);
  // Outside the volume the share is exactly 0, not merely small. The settings below are therefore
  // compared as whole groups for equality, without a tolerance.
  EXPECT_EQ(volume->GradientPercentage(camera->transform().position()), 0.0f);
  EXPECT_EQ(stack->profile->bloom.settings, base->bloom.settings);
  EXPECT_EQ(stack->profile->colorGrading.settings, base->colorGrading.settings);
}

}  // namespace
