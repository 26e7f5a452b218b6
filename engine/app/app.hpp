#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/app/time.hpp"

namespace engine {

class Scene;
class PhysicsWorld;
class TweenManager;
class NavWorld;
class Input;
class AudioSystem;
class PreferenceStore;

struct AppOptions {
  std::string contentDir;  // empty: the built-in content folder
  std::string dataDir;     // empty: the preference store lives in memory only
  std::uint64_t seed = 1;
};

// One running game world: the scene, the frame loop and every engine service. Headless by
// default; the client drives the same frames with measured times and draws after late frame.
class App {
 public:
  explicit App(AppOptions options = {});
  ~App();
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  // The app whose frame runs now, else the latest made. Without one it throws std::logic_error
  // naming the caller: every scene, service and store belongs to an app, so code that may run
  // without one asks HasCurrent first.
  // The caller's place is filled in by the compiler (the builtins behind std::source_location,
  // which the clang of the fuzz build and the browser build's library do not offer yet).
  // Asked for every read of the time and of a service, thousands of times a frame: the check is
  // inline, the message is made out of line.
  static App& Current(const char* callerFile = __builtin_FILE(), int callerLine = __builtin_LINE(),
                      const char* callerFunction = __builtin_FUNCTION()) {
    if (!current_) [[unlikely]]
      NoCurrentApp(callerFile, callerLine, callerFunction);
    return *current_;
  }
  static bool HasCurrent() { return current_ != nullptr; }

  Scene& scene() { return *scene_; }
  PhysicsWorld& physics() { return *physics_; }
  TweenManager& tweens() { return *tweens_; }
  NavWorld& nav() { return *nav_; }
  Input& input() { return *input_; }
  AudioSystem& audio() { return *audio_; }
  PreferenceStore& prefs() { return *prefs_; }
  // Why the store of the data folder could not be opened; empty when it was (or none was given).
  const std::string& prefsOpenError() const { return prefsOpenError_; }
  const AppOptions& options() const { return options_; }
  TimeState& time() { return time_; }

  // Loads a scene file (path under content/ or absolute) into the empty scene and wakes it.
  bool LoadScene(const std::string& path, std::string* error = nullptr);
  // Wakes what code built directly into the scene (tests) and builds navigation.
  void FinishSceneSetup();
  // At the end of the current frame, the scene is rebuilt from its file.
  void RequestReload() { reloadRequested_ = true; }

  // One frame: headless frames take exactly 1/60 s of unscaled time.
  void Frame();
  void Frame(double unscaledDt);
  void RunFrames(int n);
  // Runs frames until `predicate` holds (tested before each frame); false if `maxFrames` ran out.
  bool RunUntil(int maxFrames, const std::function<bool()>& predicate);

  void Focus(bool focused);
  void Quit();
  // For a program that can be closed at any moment without a quit (a browser tab): everything
  // the game writes when it quits is written and committed now, and play goes on.
  void WriteQuitValues();

  // The client draws here (after late frame, before end-of-frame routines).
  std::function<void()> onRender;
  // False while frames run that nobody sees (the park playing the time the player was away):
  // work done only for the picture, such as laying out canvases, is skipped.
  bool drawing = true;
  // Whether the current app's frames are seen (true without an app).
  static bool Drawing();
  // Seconds of wall time, for autosave; the client and tests may replace it.
  std::function<double()> realtime;

 private:
  [[noreturn]] static void NoCurrentApp(const char* callerFile, int callerLine, const char* callerFunction);
  static inline App* current_ = nullptr;
  void DoReload();
  AppOptions options_;
  TimeState time_;
  std::unique_ptr<PreferenceStore> prefs_;
  std::string prefsOpenError_;
  std::unique_ptr<Input> input_;
  std::unique_ptr<AudioSystem> audio_;
  std::unique_ptr<PhysicsWorld> physics_;
  std::unique_ptr<TweenManager> tweens_;
  std::unique_ptr<NavWorld> nav_;
  std::unique_ptr<Scene> scene_;
  App* previous_ = nullptr;
  bool reloadRequested_ = false;
  bool quitting_ = false;
};

// Runs frames until the predicate holds; the form scenario tests use.
inline bool RunUntil(App& app, int maxFrames, const std::function<bool()>& predicate) {
  return app.RunUntil(maxFrames, predicate);
}

}  // namespace engine
