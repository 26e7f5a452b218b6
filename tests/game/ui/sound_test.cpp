/*
 * Runs the sound controller, its buttons and the clip catalogue against a silent backend that
 * records each play instead of sounding it. Switches are stored as integers in the preference
 * store, and changing one through the controller's static setters also reaches a listening
 * controller, which mutes its players. Effects go from the catalogue, or from a station through
 * the park, to the effects player or a short-lived copy of it. The fixture installs the catalogue
 * at once but leaves the scene to Build, so a test can store switches before the controller wakes.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/audio/audio_player.hpp"
#include "engine/audio/silent_audio_backend.hpp"
#include "engine/audio/sound_clip.hpp"
#include "engine/engine.hpp"
#include "engine/render/sprite.hpp"
#include "engine/ui/image.hpp"
#include "game/core/event_dispatcher.hpp"
#include "game/core/park_context.hpp"
#include "game/core/pref_store.hpp"
#include "game/production/chip_machine.hpp"
#include "game/ui/music_button.hpp"
#include "game/ui/sound_button.hpp"
#include "game/ui/sound_controller.hpp"
#include "game/ui/sound_manager.hpp"

namespace {

using engine::Vec3;

// Makes a mono clip of silence at 1000 samples a second, so its length follows from the sample
// count: 0.2 seconds gives 200 samples. The name is what identifies it in the backend's records.
std::shared_ptr<engine::SoundClip> Clip(const std::string& name, double seconds) {
  auto c = std::make_shared<engine::SoundClip>();
  c->name = name;
  c->sampleRate = 1000;
  c->channels = 1;
  c->samples.assign(static_cast<std::size_t>(seconds * 1000), 0);
  return c;
}

// A scene with the sound controller, its two players (the effects player on its own object) and
// a catalogue of short clips.
struct SoundTest : ::testing::Test {
  engine::App app;
  engine::Scene& scene = app.scene();
  park::SoundController* controller = nullptr;
  engine::AudioPlayer* music = nullptr;
  engine::AudioPlayer* sfx = nullptr;
  std::shared_ptr<park::SoundManager> catalogue = std::make_shared<park::SoundManager>();

  SoundTest() {
    catalogue->buttonClick = Clip("buttonClick", 0.1);
    catalogue->getMoney = Clip("getMoney", 0.4);
    catalogue->collectMoney = Clip("collectMoney", 0.5);
    catalogue->upgrade = Clip("upgrade", 1.0);
    catalogue->getObject = Clip("getObject", 0.2);
    catalogue->machineGet = Clip("machineGet", 0.2);
    park::SoundManager::SetInstance(catalogue);
  }
  // The catalogue is installed globally, so it is taken out again to keep these clips from
  // reaching later tests.
  ~SoundTest() override {
    park::SoundManager::SetInstance(nullptr);
  }

  // Must be called before a test uses the controller or the players, which are null until then.
  // Both players are assigned before EndBuild, so the controller has them when it applies the
  // stored switches.
  void Build() {
    scene.BeginBuild();
    engine::SceneObject* root = scene.CreateObject("Sound");
    controller = root->AddComponent<park::SoundController>();
    music = scene.CreateObject("Music", &root->transform())->AddComponent<engine::AudioPlayer>();
    music->clip = Clip("music", 12);
    music->loop = true;
    sfx = scene.CreateObject("Sfx", &root->transform())->AddComponent<engine::AudioPlayer>();
    controller->music = music;
    controller->sfx = sfx;
    scene.EndBuild();
    app.RunFrames(1);
  }

  engine::SilentAudioBackend& Backend() { return *app.audio().silentBackend(); }
  // Returns null when nothing has been played. The pointer leads into the backend's own list, so
  // fetch it again after another play or after ClearPlays.
  const engine::SilentAudioBackend::PlayRecord* LastPlay() {
    const auto& plays = Backend().Plays();
    return plays.empty() ? nullptr : &plays.back();
  }
};

TEST_F(SoundTest, SwitchesReadOnWithoutKeysAndOffForAnyStoredValueButOne) {
  // These two checks need a store without either key: a missing value reads as on.
  EXPECT_TRUE(park::SoundController::SoundEnable());
  EXPECT_TRUE(park::SoundController::SfxEnable());
  struct Case {
    int stored;
    bool on;
  };
  // Only a stored 1 means on. The values 2 and -1 read as off just like 0, so the test is for
  // equality with 1 and not for being nonzero.
  for (const Case& c : {Case{1, true}, Case{0, false}, Case{2, false}, Case{-1, false}}) {
    park::PrefStore::SetInt(park::SoundController::SOUND_KEY, c.stored);
    park::PrefStore::SetInt(park::SoundController::SFX_KEY, c.stored);
    EXPECT_EQ(park::SoundController::SoundEnable(), c.on) << c.stored;
    EXPECT_EQ(park::SoundController::SfxEnable(), c.on) << c.stored;
  }
}

TEST_F(SoundTest, TheControllerMutesFromStoredSwitchesAtWakeAndOnEverySwitchEvent) {
  // Stored before Build, so the mute seen afterwards comes from waking up and not from a switch
  // event.
  park::PrefStore::SetInt("soundmode", 2);  // reads as off
  Build();
  EXPECT_TRUE(music->mute);
  EXPECT_FALSE(sfx->mute);

  // The setter is static and knows no controller. It stores the value, and the mute changes
  // through the event that the controller hears.
  park::SoundController::SetSoundEnable(true);
  EXPECT_FALSE(music->mute);
  EXPECT_EQ(park::PrefStore::GetInt("soundmode", -1), 1);
  park::SoundController::SetSfxEnable(false);
  EXPECT_TRUE(sfx->mute);
  EXPECT_EQ(park::PrefStore::GetInt("sfxmode", -1), 0);

  // A disabled controller stops listening; enabled again it catches up on the next event.
  controller->SetEnabled(false);
  park::SoundController::SetSfxEnable(true);
  // The new value is in the store, but with the controller disabled nobody carries it to the
  // player.
  EXPECT_TRUE(sfx->mute);
  controller->SetEnabled(true);
  // This sets the music switch, yet the effects player is unmuted too: one event makes the
  // controller read both switches again.
  park::SoundController::SetSoundEnable(true);
  EXPECT_FALSE(sfx->mute);
}

TEST_F(SoundTest, ButtonsShowTheirSwitchAndMusicButtonFlipsTheEffectsSwitch) {
  Build();
  auto on = std::make_shared<engine::Sprite>();
  auto off = std::make_shared<engine::Sprite>();
  // The lambda is generic so that it serves both button types. The button's type then depends on a
  // template parameter, and the template keyword is needed to call AddComponent. Show runs last
  // because the image and sprites are assigned after the component was added.
  auto make = [&](auto* button) {
    button->image = button->sceneObject()->template AddComponent<engine::Image>();
    button->on = on;
    button->off = off;
    button->Show();
    return button;
  };
  park::MusicButton* effects = make(scene.CreateObject("MusicButton")->AddComponent<park::MusicButton>());
  park::SoundButton* tunes = make(scene.CreateObject("SoundButton")->AddComponent<park::SoundButton>());
  EXPECT_EQ(effects->image->sprite, on);
  EXPECT_EQ(tunes->image->sprite, on);

  effects->OnClick();
  EXPECT_EQ(effects->image->sprite, off);
  EXPECT_EQ(park::PrefStore::GetInt("sfxmode", -1), 0);
  // Clicking one button must not write the other's key, not even with its default value.
  EXPECT_FALSE(park::PrefStore::HasKey("soundmode"));
  EXPECT_TRUE(sfx->mute);
  EXPECT_FALSE(music->mute);

  tunes->OnClick();
  EXPECT_EQ(tunes->image->sprite, off);
  EXPECT_EQ(park::PrefStore::GetInt("soundmode", -1), 0);
  EXPECT_TRUE(music->mute);

  // Re-enabled, a button shows what the store holds now.
  park::PrefStore::SetInt("sfxmode", 1);
  // The store was written directly, without an event, so the button still shows its old picture.
  // Switching the object off and on makes it read the store again.
  effects->sceneObject()->SetActive(false);
  effects->sceneObject()->SetActive(true);
  EXPECT_EQ(effects->image->sprite, on);
}

TEST_F(SoundTest, PositionedEffectsPlayOnACopyThatObeysTheEffectsSwitchAndGoesAway) {
  Build();
  Backend().ClearPlays();
  // A positioned effect does not use the effects player itself. It plays at half volume on a clone
  // placed at the given point, which the backend records as spatial.
  park::SoundManager::Instance()->PlayGetObject(Vec3(3, 0, 4));
  const auto* play = LastPlay();
  ASSERT_NE(play, nullptr);
  EXPECT_EQ(play->clipName, "getObject");
  EXPECT_FLOAT_EQ(play->volume, 0.5f);
  EXPECT_TRUE(play->spatial);
  EXPECT_EQ(play->position, Vec3(3, 0, 4));
  EXPECT_NE(scene.Find("Sfx(Clone)"), nullptr);
  // 15 frames at 60 a second are 0.25 seconds, just past the clip's end, by which time the clone
  // must be gone.
  app.RunFrames(15);  // the clip lasts 0.2 s
  EXPECT_EQ(scene.Find("Sfx(Clone)"), nullptr);

  // Unheard, a positioned effect makes neither a voice nor a copy; a plain one-shot still plays
  // silently on the effects player.
  park::SoundController::SetSfxEnable(false);
  Backend().ClearPlays();
  park::SoundManager::Instance()->PlayUpgrade(Vec3(1, 0, 0));
  EXPECT_EQ(LastPlay(), nullptr);
  EXPECT_EQ(scene.Find("Sfx(Clone)"), nullptr);

  park::SoundManager::Instance()->PlaySoundButtonClick();
  ASSERT_NE(LastPlay(), nullptr);
  EXPECT_EQ(LastPlay()->clipName, "buttonClick");
  // The play is still recorded, but with volume 0, since the effects switch mutes the player it
  // runs on.
  EXPECT_EQ(LastPlay()->volume, 0.0f);
  EXPECT_FALSE(LastPlay()->spatial);

  park::SoundController::SetSfxEnable(true);
  // Muting the whole audio output has the same result as the switch: with the effects switch back
  // on, a positioned effect still makes no voice and no clone.
  app.audio().SetMuted(true);
  Backend().ClearPlays();
  park::SoundManager::Instance()->PlayGetMoneySound(Vec3(1, 0, 0));
  EXPECT_EQ(LastPlay(), nullptr);
  EXPECT_EQ(scene.Find("Sfx(Clone)"), nullptr);

  app.audio().SetMuted(false);
  // The muted call left nothing waiting. After unmuting, a new call plays at its own position, (2,
  // 0, 0).
  park::SoundManager::Instance()->PlayGetMoneySound(Vec3(2, 0, 0));
  ASSERT_NE(LastPlay(), nullptr);
  EXPECT_EQ(LastPlay()->clipName, "getMoney");
  EXPECT_EQ(LastPlay()->position, Vec3(2, 0, 0));
  EXPECT_NE(scene.Find("Sfx(Clone)"), nullptr);
}

TEST_F(SoundTest, StationsReachTheCatalogueThroughTheParkOnlyWhileTheControllerRuns) {
  Build();
  Backend().ClearPlays();
  park::ParkContext& park = park::ParkContext::Of(scene);
  park.PlayGetMoneySound(Vec3(0, 0, 1));
  park.PlayUpgrade(Vec3(0, 0, 2));
  park.PlayGetObject(Vec3(0, 0, 3));
  // Checked before the call, so a missing connection shows up here and not as a wrong count
  // further down.
  ASSERT_TRUE(park.playMachineGet.HasReceivers());
  park.PlayMachineGet(Vec3(0, 0, 4));
  // Unlike the four calls before it, this one brings its own clip instead of naming one from the
  // catalogue, and it has no position, so it is recorded as not spatial.
  park.PlaySFXClip(Clip("leave", 0.3), 1.0f);
  const auto& plays = Backend().Plays();
  // The list must hold five entries in the order of the calls, and the assertion protects the
  // indexing below.
  ASSERT_EQ(plays.size(), 5u);
  EXPECT_EQ(plays[0].clipName, "getMoney");
  EXPECT_EQ(plays[1].clipName, "upgrade");
  EXPECT_EQ(plays[2].clipName, "getObject");
  EXPECT_EQ(plays[3].clipName, "machineGet");
  EXPECT_EQ(plays[4].clipName, "leave");
  EXPECT_FALSE(plays[4].spatial);

  // The park outlives the controller. If its callbacks stayed connected they would lead to a
  // destroyed object, so they must be gone as soon as Destroy returns.
  scene.Destroy(controller->sceneObject());
  EXPECT_FALSE(park.playGetMoneySound.HasReceivers());
  EXPECT_FALSE(park.playSFXClip.HasReceivers());
}

TEST_F(SoundTest, MusicClipStartsOnTheMusicPlayerAndVolumesReachThePlayers) {
  Build();
  // The new clip replaces the one that Build gave the music player, and playback starts with this
  // call.
  controller->PlayMusicClip(Clip("theme", 10), 0.1f);
  EXPECT_TRUE(music->isPlaying());
  EXPECT_EQ(music->clip->name, "theme");
  EXPECT_FLOAT_EQ(music->volume, 1.0f);  // the volume argument is not applied
  // Each setter reaches its own player, and the two different values would reveal a mix-up between
  // them.
  controller->SetMusicVolume(0.3f);
  controller->SetSfxVolume(0.6f);
  EXPECT_FLOAT_EQ(music->volume, 0.3f);
  EXPECT_FLOAT_EQ(sfx->volume, 0.6f);
}

}  // namespace
