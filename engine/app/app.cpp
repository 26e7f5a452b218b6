/*
 * Builds the engine services around one scene, advances them together frame by frame, and takes
 * them down in a set order. Frame updates the clock first, then runs input, starts, fixed physics
 * steps, frame callbacks, routines, tweens, navigation, late callbacks and rendering, and leaves
 * freeing and reloading to the end. The static Time functions read the TimeState of the current
 * app, which is why Frame makes its own app current while it runs. Preferences are saved on focus
 * changes, on quit and on destruction, besides their own tick.
 */
#include "engine/app/app.hpp"
#include "engine/app/shown.hpp"

#include <chrono>
#include <filesystem>
#include <cmath>
#include <stdexcept>
#include <string>

#include "engine/audio/audio.hpp"
#include "engine/content/loader.hpp"
#include "engine/content/resources.hpp"
#include "engine/core/log.hpp"
#include "engine/core/log_repeats.hpp"
#include "engine/core/random.hpp"
#include "engine/input/input.hpp"
#include "engine/nav/nav_world.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/platform/clock.hpp"
#include "engine/platform/notifications.hpp"
#include "engine/scene/scene.hpp"
#include "engine/store/preference_store.hpp"
#include "engine/tween/tween.hpp"

namespace engine {
namespace {
constexpr const char* kPhysicsSettingsPath = "settings/physics.json";
}

App::App(AppOptions options) : options_(std::move(options)) {
  // Set before any service is built, so code run by their constructors already finds an app. The
  // destructor puts the previous one back, so nested apps must be destroyed in reverse order of
  // creation.
  previous_ = current_;
  current_ = this;
  if (!options_.contentDir.empty()) Resources::SetContentDir(options_.contentDir);
  Random::Seed(options_.seed);
  prefs_ = std::make_unique<PreferenceStore>();
  if (!options_.dataDir.empty()) {
    // A store that fails to open does not stop the app; the reason is kept for prefsOpenError.
    if (!prefs_->Open(options_.dataDir, &prefsOpenError_)) Log::Error("Preference store: " + prefsOpenError_);
  }
  // Notifications fall due by the engine clock, so tests that set the date see them.
  Notifications::Default().SetClock([] {
    constexpr std::int64_t kUnixEpochTicks = 621355968000000000LL;
    // Ticks count 10,000,000 to the second, so this gives Unix seconds: one second after the epoch
    // reads 1.0.
    return static_cast<double>(Clock::UtcNow().UtcTicks() - kUnixEpochTicks) / 1e7;
  });
  if (!options_.dataDir.empty()) Notifications::Default().Open(options_.dataDir);
  input_ = std::make_unique<Input>();
  audio_ = std::make_unique<AudioSystem>();
  physics_ = std::make_unique<PhysicsWorld>();
  tweens_ = std::make_unique<TweenManager>();
  nav_ = std::make_unique<NavWorld>();
  scene_ = std::make_unique<Scene>(true);
  auto start = std::chrono::steady_clock::now();
  // The steady clock does not jump when the system time is changed.
  realtime = [start] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
}

// The scene goes first, while the services its objects may call still exist, and navigation hears
// of it before that. Preferences go last among the services so that values written during teardown
// are still saved. current_ stays on this app until the end for the same reason.
App::~App() {
  if (scene_) {
    nav_->OnSceneUnloading(*scene_);
    scene_.reset();
  }
  tweens_.reset();
  nav_.reset();
  physics_.reset();
  audio_.reset();
  input_.reset();
  if (prefs_) prefs_->Save();
  prefs_.reset();
  Resources::ClearCache();
  current_ = previous_;
}

void App::NoCurrentApp(const char* callerFile, int callerLine, const char* callerFunction) {
  throw std::logic_error(std::string("No engine::App is running: ") + callerFunction + " (" + callerFile + ":" +
                         std::to_string(callerLine) + ") needs the app's scene and services; make an App first");
}

bool App::LoadScene(const std::string& path, std::string* error) {
  std::string err;
  // Recorded before loading, so a later reload uses this path even if the load fails.
  scene_->sourcePath = path;
  // The park's layer matrix lives beside the scenes; a missing file keeps every layer meeting.
  if (std::filesystem::exists(Resources::Resolve(kPhysicsSettingsPath))) {
    std::string perr;
    // Bad settings are logged and the scene still loads.
    if (!physics_->LoadSettings(kPhysicsSettingsPath, &perr)) Log::Error(perr);
  }
  if (!LoadSceneFile(*scene_, path, err)) {
    Log::Error(err);
    if (error) *error = err;
    return false;
  }
  // Navigation is built only after a successful load, since it works from the finished scene.
  nav_->OnSceneLoaded(*scene_);
  return true;
}

void App::FinishSceneSetup() {
  nav_->OnSceneLoaded(*scene_);
}

void App::Frame() { Frame(1.0 / 60.0); }

void App::Frame(double unscaledDt) {
  App* prev = current_;
  current_ = this;
  Scene& s = *scene_;
  TimeState& t = time_;
  t.frameCount++;
  t.unscaledDeltaTime = static_cast<float>(unscaledDt);
  t.deltaTime = static_cast<float>(unscaledDt * t.timeScale);
  t.unscaledTime += unscaledDt;
  t.time += t.deltaTime;
  s.time = t.time;
  // Routines started or suspended anywhere in this frame count their waits from this frame.
  s.routines().now = t.time;
  s.routines().frame = t.frameCount;

  // 1. input
  input_->BeginFrame(t.unscaledTime);
  // 2. starts
  s.RunStarts();
  // 3. physics steps
  t.physicsAccumulator += t.deltaTime;
  // Kept because the loop below overwrites deltaTime during each step.
  const float frameDt = t.deltaTime;
  int guard = 0;
  // At 1/60 s a frame and 0.02 s a step, the first frame runs no step, the second reaches 0.0333,
  // runs one and keeps 0.0133. The 1e-9 lets a sum that rounding left a hair short still count. At
  // most 16 steps run in a frame.
  while (t.physicsAccumulator >= t.fixedDeltaTime - 1e-9 && guard++ < 16) {
    t.physicsAccumulator -= t.fixedDeltaTime;
    s.RunStarts();  // nothing gets a zone event before its start
    t.inPhysicsStep = true;
    // Step callbacks that read Time::deltaTime get the step length; the frame's value is put back
    // before anything else runs.
    t.deltaTime = t.fixedDeltaTime;
    s.CallPhysicsStep();
    physics_->Step(s);
    t.inPhysicsStep = false;
    t.deltaTime = frameDt;
  }
  // A 1 s frame uses 0.32 s in its 16 steps and drops the other 0.68 s, so the next frame does not
  // start with a backlog.
  if (t.physicsAccumulator > t.fixedDeltaTime) t.physicsAccumulator = 0;  // a stall drops steps
  // 4. starts of components made during the steps
  s.RunStarts();
  // 5. frame
  s.CallFrame();
  // 6. routines
  s.routines().Tick(t.time, t.frameCount);
  // 7. tweens
  tweens_->Tick(t.deltaTime);
  // 8. agents
  nav_->Tick(s, t.deltaTime);
  // 9. late frame, render, end-of-frame routines
  s.CallLateFrame();
  // Takes unscaled time, so audio goes on when the time scale is 0.
  audio_->Tick(t.unscaledDeltaTime);
  if (t.frameCount % 30 == 0) Notifications::Default().Poll();
  if (onRender) onRender();
  s.routines().TickEndOfFrame(t.frameCount);
  // 10. free and reload
  s.ProcessDelayedDestroys();
  // Comes after rendering and end-of-frame routines, so objects are not freed while those still
  // run.
  s.FreeDestroyed();
  // Uses wall time so that autosave does not depend on frame length; with no `realtime` set it
  // falls back to the summed frame times.
  prefs_->Tick(realtime ? realtime() : t.unscaledTime);
  // Done last, when the frame's scene callbacks have returned, so the scene is not cleared
  // underneath one of them.
  if (reloadRequested_) DoReload();
  // Hands the role back when this frame ran inside another app's; if no app was current, this one
  // stays.
  current_ = prev ? prev : this;
}

void App::DoReload() {
  // Cleared first, so a reload requested while the scene loads is kept for the next frame.
  reloadRequested_ = false;
  // A copy, because the scene is cleared before the path is used again.
  std::string path = scene_->sourcePath;
  nav_->OnSceneUnloading(*scene_);
  // Objects that survive the load keep their routines and their timed destroys; the routines of
  // the others stop with their objects.
  scene_->Clear(true);
  scene_->FreeDestroyed();
  if (path.empty()) {
    Log::Error("Scene reload: the scene was not loaded from a file");
    return;
  }
  LoadScene(path);
}

void App::RunFrames(int n) {
  for (int i = 0; i < n; ++i) Frame();
}

// Tests once more after the last frame, so maxFrames 3 means up to three frames and four tests. An
// empty predicate runs all the frames and returns false.
bool App::RunUntil(int maxFrames, const std::function<bool()>& predicate) {
  for (int i = 0; i < maxFrames; ++i) {
    if (predicate && predicate()) return true;
    Frame();
  }
  return predicate && predicate();
}

void App::Focus(bool focused) {
  scene_->CallFocus(focused);
  prefs_->Save();
}

// Leaves quitting_ alone, so it can be called repeatedly and a real Quit still does its work.
void App::WriteQuitValues() {
  scene_->CallQuit();
  prefs_->Save();
}

void App::Quit() {
  if (quitting_) return;
  // Set before the callbacks, so one that calls Quit itself returns at once instead of recursing.
  quitting_ = true;
  scene_->CallQuit();
  prefs_->Save();
  ReportLogRepeats();
}

// ---- Time ------------------------------------------------------------------------------------

float Time::deltaTime() { return App::Current().time().deltaTime; }
float Time::unscaledDeltaTime() { return App::Current().time().unscaledDeltaTime; }
float Time::fixedDeltaTime() { return App::Current().time().fixedDeltaTime; }
double Time::time() { return App::Current().time().time; }
double Time::unscaledTime() { return App::Current().time().unscaledTime; }
// Asked for every mover and machine each frame, so it reads the app without a call.
bool App::Drawing() { return !current_ || current_->drawing; }
// Without an app this is false, whereas App::Drawing is true.
bool FramesShown() { return App::HasCurrent() && App::Current().drawing && static_cast<bool>(App::Current().onRender); }

std::uint64_t Time::frameCount() { return App::Current().time().frameCount; }
float Time::timeScale() { return App::Current().time().timeScale; }
void Time::SetTimeScale(float scale) {
  // Written as !(scale >= 0) so that NaN is refused too. Zero is accepted and stops game time, and
  // with it new physics steps.
  if (!(scale >= 0) || !std::isfinite(scale)) {
    Log::Warning("Time.SetTimeScale: ignored a negative or non-finite scale");
    return;
  }
  App::Current().time().timeScale = scale;
}
int Time::targetFrameRate() { return App::Current().time().targetFrameRate; }
void Time::SetTargetFrameRate(int fps) { App::Current().time().targetFrameRate = fps; }
bool Time::inPhysicsStep() { return App::Current().time().inPhysicsStep; }

}  // namespace engine
