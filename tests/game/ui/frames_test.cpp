/*
 * Exercises popup frames, the stack that orders them and the buttons inside them. StackUI::Show
 * puts a frame on top and can pause or dismiss the one below; Pop, a frame's own Dismiss or the
 * back input takes frames off and can wake the one beneath. Tests check both the stack's list and
 * whether the scene objects are active. App settings, the sound catalogue and the game state are
 * static, so tests that set them put them back.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_player.hpp"
#include "engine/audio/silent_audio_backend.hpp"
#include "engine/audio/sound_clip.hpp"
#include "engine/engine.hpp"
#include "engine/input/scripted_input_source.hpp"
#include "engine/platform/app_settings.hpp"
#include "engine/platform/platform.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/rect_layout.hpp"
#include "game/core/game_manager.hpp"
#include "game/core/pref_store.hpp"
#include "game/ui/frame_launcher.hpp"
#include "game/ui/game_play_ui.hpp"
#include "game/ui/lose_ui.hpp"
#include "game/ui/notification_popup.hpp"
#include "game/ui/rate_me_popup.hpp"
#include "game/ui/ripple_button.hpp"
#include "game/ui/setting_ui.hpp"
#include "game/ui/sound_controller.hpp"
#include "game/ui/sound_manager.hpp"
#include "game/ui/stack_ui.hpp"
#include "game/ui/tab_manager.hpp"
#include "game/ui/win_ui.hpp"
#include "game/ui/table_view.hpp"
#include "game/ui/yes_no_popup.hpp"

namespace {

// Counts what a listener hears.
struct Ear : park::IFrameListener {
  std::vector<std::string> heard;
  void OnShown(park::IFrame*) override { heard.push_back("shown"); }
  void OnDismissed(park::IFrame*) override { heard.push_back("dismissed"); }
  void OnPaused(park::IFrame*) override { heard.push_back("paused"); }
  void OnResumed(park::IFrame*) override { heard.push_back("resumed"); }
};

// A frame stack on a screen canvas; frames come from the game's popup templates or are made in
// code.
struct FrameTest : ::testing::Test {
  engine::App app;
  engine::Scene& scene = app.scene();
  park::StackUI* stack = nullptr;

  // Platform::Reset runs here and in the destructor, so recorded state such as opened URLs does
  // not carry over between tests. One frame runs before a test body uses the stack.
  FrameTest() {
    engine::Platform::Reset();
    scene.BeginBuild();
    engine::SceneObject* canvas = scene.CreateObject("Popups");
    canvas->AddComponent<engine::Canvas>();
    canvas->AddComponent<engine::RectLayout>();
    engine::SceneObject* obj = scene.CreateObject("StackUI", &canvas->transform());
    auto* r = obj->AddComponent<engine::RectLayout>();
    r->anchorMin = engine::Vec2(0, 0);
    r->anchorMax = engine::Vec2(1, 1);
    r->sizeDelta = engine::Vec2(0, 0);
    stack = obj->AddComponent<park::StackUI>();
    scene.EndBuild();
    app.RunFrames(1);
  }
  ~FrameTest() override { engine::Platform::Reset(); }

  // A frame made in code, hidden until shown.
  park::MonoFrame* Plain(const std::string& name) {
    engine::SceneObject* obj = scene.CreateObject(name, &stack->sceneObject()->transform());
    // Deactivated before the component goes on, so the frame starts inactive and Show has to
    // activate it.
    obj->SetActive(false);
    return obj->AddComponent<park::WinUI>();
  }
};

TEST_F(FrameTest, PausedFramesComeBackWhenTheFrameAboveIsDismissed) {
  park::MonoFrame* a = Plain("A");
  park::MonoFrame* b = Plain("B");
  stack->Show(a);
  EXPECT_TRUE(a->sceneObject()->activeSelf());
  // The third argument dismisses the current frame and the fourth pauses it. Pausing deactivates
  // a's object but keeps it in the list, so Pop can bring it back.
  stack->Show(b, {}, false, true);
  EXPECT_FALSE(a->sceneObject()->activeSelf());
  EXPECT_EQ(stack->Current(), b);
  ASSERT_EQ(stack->GetFrames().size(), 2u);

  stack->Pop();
  EXPECT_FALSE(b->IsAlive());
  EXPECT_EQ(stack->Current(), a);
  EXPECT_TRUE(a->sceneObject()->activeSelf());

  // Opening over a frame without pausing or dismissing leaves it shown below.
  park::MonoFrame* c = Plain("C");
  stack->Show(c);
  EXPECT_TRUE(a->sceneObject()->activeSelf());
  // Replacing the top with dismissCurrent resumes nothing and drops it without a listener call.
  park::MonoFrame* d = Plain("D");
  // The list goes from a, c to a, d: c is destroyed and d takes its place.
  stack->Show(d, {}, true, false);
  EXPECT_FALSE(c->IsAlive());
  ASSERT_EQ(stack->GetFrames().size(), 2u);
  EXPECT_EQ(stack->GetFrames()[0], a);
  EXPECT_EQ(stack->Current(), d);
}

TEST_F(FrameTest, ListenersHearEachStepAndFramesWithoutOneStayQuiet) {
  Ear ear;
  park::MonoFrame* f = Plain("F");
  f->SetListener(&ear);
  f->Show({});
  f->Resume();  // already visible: nothing happens, nobody hears
  f->Pause();
  EXPECT_FALSE(f->sceneObject()->activeSelf());
  f->Resume();
  EXPECT_TRUE(f->sceneObject()->activeSelf());
  f->Dismiss();
  f->Dismiss();  // once only
  // Six calls leave four entries: the Resume on a visible frame and the second Dismiss add
  // nothing.
  EXPECT_EQ(ear.heard, (std::vector<std::string>{"shown", "paused", "resumed", "dismissed"}));

  park::MonoFrame* quiet = Plain("Quiet");
  quiet->Show({});
  quiet->Pause();
  quiet->Resume();
  quiet->Dismiss();
  EXPECT_FALSE(quiet->IsAlive());
  EXPECT_EQ(quiet->Listener(), nullptr);
}

TEST_F(FrameTest, AFrameDismissedAnywhereInTheStackLeavesItAndDestroyedFramesAreNeverResumed) {
  park::MonoFrame* a = Plain("A");
  park::MonoFrame* b = Plain("B");
  park::MonoFrame* c = Plain("C");
  stack->Show(a);
  stack->Show(b, {}, false, true);
  stack->Show(c, {}, false, true);
  // The list is a, b, c with a and b paused. Removing b leaves a, c, and a must stay inactive
  // because c is still above it.
  b->Dismiss();  // from the middle
  ASSERT_EQ(stack->GetFrames().size(), 2u);
  EXPECT_EQ(stack->GetFrames()[0], a);
  EXPECT_EQ(stack->Current(), c);
  EXPECT_FALSE(a->sceneObject()->activeSelf());

  // A frame destroyed behind the stack's back drops out; the one below is not woken by it.
  scene.Destroy(c->sceneObject());
  // Destroy bypassed Dismiss, so no resume was triggered. Current passes over the dead c and
  // returns a, which stays inactive until Pop closes it.
  EXPECT_EQ(stack->Current(), a);
  EXPECT_FALSE(a->sceneObject()->activeSelf());
  stack->Pop();
  EXPECT_EQ(stack->Current(), nullptr);
}

TEST_F(FrameTest, DismissAllFramesClosesEverythingWithoutResumingAnyOfThem) {
  Ear ear;
  park::MonoFrame* a = Plain("A");
  park::MonoFrame* b = Plain("B");
  stack->Show(a);
  stack->Show(b, {}, false, true);
  a->SetListener(&ear);  // the stack's listener replaced: the stack still holds it
  // With its listener replaced, a cannot tell the stack that it closed, so the stack must clear
  // its own list rather than wait for callbacks.
  stack->DismissAllFrames();
  EXPECT_FALSE(a->IsAlive());
  EXPECT_FALSE(b->IsAlive());
  EXPECT_TRUE(stack->GetFrames().empty());
  EXPECT_TRUE(ear.heard.empty());
}

TEST_F(FrameTest, ShowOfATypeWithoutATemplateLogsThePathAndChangesNothing) {
  park::MonoFrame* a = Plain("A");
  stack->Show(a);
  engine::LogCapture log;
  // The call asks to dismiss the current frame, yet a survives: the missing template has to be
  // noticed first, or a failed Show would cost the stack its top frame.
  EXPECT_EQ(stack->Show<park::LoseUI>({}, true, false), nullptr);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "templates/ui/LoseUI/LoseUI.json not found!"));
  EXPECT_EQ(stack->Current(), a);
  EXPECT_TRUE(a->IsAlive());
}

TEST_F(FrameTest, EveryPopupTemplateOpensUnderTheStack) {
  auto* yesNo = stack->Show<park::YesNoPopup>();
  ASSERT_NE(yesNo, nullptr);
  EXPECT_EQ(yesNo->transform()->parent(), stack->transform());
  // From here on a new popup pauses the one before it instead of dismissing it, which is how all
  // four are in the list at once.
  auto* notice = stack->Show<park::NotificationPopup>({}, false, true);
  ASSERT_NE(notice, nullptr);
  auto* settings = stack->Show<park::SettingUI>({}, false, true);
  ASSERT_NE(settings, nullptr);
  auto* rate = stack->Show<park::RateMePopup>({}, false, true);
  ASSERT_NE(rate, nullptr);
  EXPECT_EQ(stack->GetFrames().size(), 4u);
  app.RunFrames(2);
  stack->DismissAllFrames();
  app.RunFrames(1);
  EXPECT_EQ(scene.Find("SettingUI(Clone)", true), nullptr);
}

TEST_F(FrameTest, YesNoPopupShowsOnlyTheButtonsItHasTextFor) {
  auto* popup = stack->Show<park::YesNoPopup>();
  ASSERT_NE(popup, nullptr);
  int no = 0;
  // The yes action is null and the no action is set, yet the yes button shows and the no button is
  // hidden: the callbacks do not decide which buttons appear.
  popup->SetContent("Sure", "", "Really?", nullptr, [&] { no++; });
  EXPECT_TRUE(popup->buttonYes->activeSelf());
  EXPECT_FALSE(popup->buttonNo->activeSelf());
  EXPECT_EQ(popup->title->text, "Really?");
  EXPECT_EQ(popup->yesText->text, "Sure");
  popup->Yes();  // no yes action: it still closes
  EXPECT_FALSE(popup->IsAlive());
  EXPECT_EQ(no, 0);
  EXPECT_EQ(stack->Current(), nullptr);

  auto* second = stack->Show<park::YesNoPopup>();
  int yes = 0;
  second->SetContent("Yes", "No", "Again?", [&] { yes++; }, [&] { no++; });
  second->No();
  EXPECT_EQ(no, 1);
  EXPECT_EQ(yes, 0);
  EXPECT_FALSE(second->actionYes);
}

TEST_F(FrameTest, NotificationPopupShownTwiceLeavesNoClickActionOnceDismissed) {
  auto* popup = stack->Show<park::NotificationPopup>();
  ASSERT_NE(popup, nullptr);
  park::RippleButton* confirm = popup->confirmButton.Get();
  ASSERT_NE(confirm, nullptr);
  popup->UpdateUI("Hello", "World");
  EXPECT_EQ(popup->status->text, "World");
  // The stack has already shown this popup, so a second Show adds a second click listener. One
  // Dismiss must remove both.
  popup->Show({});
  EXPECT_EQ(confirm->onClick.ListenerCount(), 2u);
  popup->Dismiss();
  EXPECT_EQ(confirm->onClick.ListenerCount(), 0u);

  // The confirm button closes the popup.
  auto* next = stack->Show<park::NotificationPopup>();
  next->confirmButton->playSoundClick = false;
  next->confirmButton->Click();
  EXPECT_FALSE(next->IsAlive());
}

TEST_F(FrameTest, RateOpensTheStorePageOnTheWebAndCloses) {
  // Rate builds the address from these two fields, the web host and then the application id as the
  // id parameter, so they must be current before it runs.
  auto settings = std::make_shared<engine::AppSettings>();
  settings->applicationId = "com.example.park";
  settings->storeWebHost = "store.example.com";
  engine::AppSettings::SetCurrent(settings);
  auto* popup = stack->Show<park::RateMePopup>();
  ASSERT_NE(popup, nullptr);
  popup->Rate();
  // Cleared before the ASSERT below, which leaves the test on failure and would skip a later
  // reset.
  engine::AppSettings::SetCurrent(nullptr);
  ASSERT_EQ(engine::Platform::OpenedUrls().size(), 1u);
  EXPECT_EQ(engine::Platform::OpenedUrls()[0], "https://store.example.com/store/apps/details?id=com.example.park");
  EXPECT_FALSE(popup->IsAlive());
}

TEST_F(FrameTest, BackClosesTheTopPopupOrOpensTheSettings) {
  auto& input = app.input().UseScripted();
  // A scripted press takes effect when a frame runs, so RunFrames(1) follows it. With an empty
  // stack it opens the settings.
  input.Back();
  app.RunFrames(1);
  auto* settings = dynamic_cast<park::SettingUI*>(stack->Current());
  ASSERT_NE(settings, nullptr);

  // The restart button asks first; the settings wait paused behind the question.
  settings->GetComponent<park::GamePlayUI>()->Back();
  // Held as a Ref because the next back press destroys the question, and the check after it has to
  // see that.
  engine::Ref<park::YesNoPopup> question = dynamic_cast<park::YesNoPopup*>(stack->Current());
  ASSERT_TRUE(question);
  EXPECT_FALSE(settings->sceneObject()->activeSelf());

  input.Back();
  app.RunFrames(1);
  EXPECT_FALSE(question);
  EXPECT_EQ(stack->Current(), settings);
  EXPECT_TRUE(settings->sceneObject()->activeSelf());

  input.Back();
  app.RunFrames(1);
  EXPECT_EQ(stack->Current(), nullptr);
}

// Quit-time writers record here what they kept.
class QuitWriter : public engine::Component {
  JP_COMPONENT(QuitWriter)
 public:
  // The key is absent until OnQuit runs, so its presence tells the restart test that the quit pass
  // took place.
  void OnQuit() override { park::PrefStore::SetInt("WrittenAtQuit", 1); }
};

TEST_F(FrameTest, AConfirmedRestartRunsTheQuitTimeWritersThenReloads) {
  scene.CreateObject("Writer")->AddComponent<QuitWriter>();
  engine::SceneObject* managers = scene.CreateObject("Managers");
  managers->AddComponent<park::GameManager>();
  auto* play = scene.CreateObject("Play")->AddComponent<park::GamePlayUI>();
  play->Back();
  auto* question = dynamic_cast<park::YesNoPopup*>(stack->Current());
  ASSERT_NE(question, nullptr);
  EXPECT_EQ(question->title->text, play->confirmTitle);
  EXPECT_FALSE(park::PrefStore::HasKey("WrittenAtQuit"));
  // Set to Playing so that the None checked after Yes shows a change made by the restart.
  park::GameManager::SetState(park::GameState::Playing);
  question->Yes();
  EXPECT_EQ(park::PrefStore::GetInt("WrittenAtQuit", 0), 1);
  EXPECT_TRUE(park::GameManager::IsState(park::GameState::None));
  // The state is static and outlives this test. EXPECT lets the test go on after a failure, so
  // this line still restores None then.
  park::GameManager::SetState(park::GameState::None);
}

// The button starts at scale 2 rather than 1, so a release that restored a fixed 1 would be
// noticed.
struct RippleTest : ::testing::Test {
  engine::App app;
  park::RippleButton* button = nullptr;
  int clicks = 0;

  RippleTest() {
    engine::SceneObject* obj = app.scene().CreateObject("Button");
    obj->transform().SetLocalScale(engine::Vec3(2, 2, 2));
    button = obj->AddComponent<park::RippleButton>();
    button->playSoundClick = false;
    button->onClick.Add([this] { clicks++; });
    app.RunFrames(1);
  }
};

TEST_F(RippleTest, InvokeOnceActsOnTheFirstClickUntilResetOrReEnabled) {
  // The first click passes and the second is swallowed. ResetInvokeState clears that block, and so
  // does switching the object off and on, so four clicks count as three.
  button->invokeOnce = true;
  button->Click();
  button->Click();
  EXPECT_EQ(clicks, 1);
  button->ResetInvokeState();
  button->Click();
  EXPECT_EQ(clicks, 2);
  button->sceneObject()->SetActive(false);
  button->sceneObject()->SetActive(true);
  button->Click();
  EXPECT_EQ(clicks, 3);

  button->invokeOnce = false;
  button->interactable = false;
  button->Click();
  EXPECT_EQ(clicks, 3);
}

TEST_F(RippleTest, PressingSwellsToTheActiveScaleAndReleasingRestoresAtOnce) {
  // The full swell is 2 x 1.2 = 2.4. After 3 frames the scale is still on its way, and after 13 it
  // has arrived.
  button->OnPointerDown({});
  app.RunFrames(3);
  const float mid = button->transform()->localScale().x;
  EXPECT_GT(mid, 2.0f);
  EXPECT_LT(mid, 2.4f);
  app.RunFrames(10);
  EXPECT_FLOAT_EQ(button->transform()->localScale().x, 2.4f);
  // No frame runs before the check, so the release has to set the scale itself rather than start
  // an animation back to 2.
  button->OnPointerUp({});
  EXPECT_FLOAT_EQ(button->transform()->localScale().x, 2.0f);
}

TEST_F(RippleTest, AClickPlaysTheClickSoundWhenAsked) {
  auto catalogue = std::make_shared<park::SoundManager>();
  catalogue->buttonClick = std::make_shared<engine::SoundClip>();
  catalogue->buttonClick->name = "click";
  catalogue->buttonClick->sampleRate = 1000;
  catalogue->buttonClick->channels = 1;
  catalogue->buttonClick->samples.assign(50, 0);
  park::SoundManager::SetInstance(catalogue);
  engine::SceneObject* sound = app.scene().CreateObject("Sound");
  auto* controller = sound->AddComponent<park::SoundController>();
  controller->sfx = app.scene().CreateObject("Sfx")->AddComponent<engine::AudioPlayer>();
  app.RunFrames(1);

  button->playSoundClick = true;
  button->Click();
  button->playSoundClick = false;
  button->Click();
  // The catalogue is static, so it is cleared before an ASSERT can end the test early.
  park::SoundManager::SetInstance(nullptr);
  const auto& plays = app.audio().silentBackend()->Plays();
  // Both clicks reach onClick, but the second came with playSoundClick off, so one play is
  // recorded.
  ASSERT_EQ(plays.size(), 1u);
  EXPECT_EQ(plays[0].clipName, "click");
  EXPECT_EQ(clicks, 2);
}

}  // namespace

// Stands at global scope, where the name still resolves because members of an anonymous namespace
// are visible in the rest of the same file.
JP_REGISTER_COMPONENT(QuitWriter);
