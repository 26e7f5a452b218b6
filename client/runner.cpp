#include "client/runner.hpp"

#include <SDL2/SDL.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <functional>
#include <future>
#include <iostream>
#include <thread>
// clock_gettime and the processor-time clocks are POSIX: <ctime> need not declare them.
#include <time.h>

#include "client/gl.hpp"
#include "client/process_memory.hpp"
#include "client/renderer.hpp"
#include "client/sdl_audio_backend.hpp"
#include "client/sdl_input_source.hpp"
#include "client/window.hpp"
#include "engine/audio/audio.hpp"
#include "engine/core/jobs.hpp"
#include "engine/engine.hpp"
#include "engine/platform/notifications.hpp"
#include "engine/platform/platform.hpp"
#include "engine/platform/quit_signal.hpp"
#include "engine/platform/screen.hpp"
#include "engine/render/camera.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/rect_layout.hpp"
#include "game/core/test.hpp"
#include "game/meta/away_time.hpp"
#include "game/meta/daily_quests_manager.hpp"
#include "game/meta/daily_rewards_manager.hpp"
#include "game/meta/park_manager.hpp"
#include "game/ui/stack_ui.hpp"
#include "sim/autopilot.hpp"
#include "sim/away_run.hpp"
#include "sim/headless_command.hpp"
#include "sim/simulation.hpp"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace client {
namespace {
using Clock = std::chrono::steady_clock;
// Taken when the program starts, so the first-frame figure includes loading everything.
const Clock::time_point kProcessStart = Clock::now();

double MsSince(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

// Processor time of every thread of the process (the software rasteriser's included), in ms:
// on a busy machine it shows the work a frame costs better than the wall clock does.
double CpuMs(clockid_t clock) {
  timespec ts{};
  clock_gettime(clock, &ts);
  return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}
double ProcessCpuMs() { return CpuMs(CLOCK_PROCESS_CPUTIME_ID); }
// The main thread alone: the game's update, and the rasteriser's vertex work, which it does on
// the thread that draws.
double ThreadCpuMs() { return CpuMs(CLOCK_THREAD_CPUTIME_ID); }

std::string DefaultScene(const Options& o) {
  if (!o.scene.empty()) return o.scene;
  std::error_code ec;
  if (std::filesystem::exists(engine::Resources::Resolve("scenes/park.scene.json"), ec)) return "scenes/park.scene.json";
  return "scenes/sample.scene.json";
}

bool WritePng(const std::string& path, int w, int h, const std::vector<unsigned char>& rgba) {
  return stbi_write_png(path.c_str(), w, h, 4, rgba.data(), w * 4) != 0;
}

struct FrameStats {
  std::vector<double> ms;
  void Print(const char* what) const {
    if (ms.empty()) return;
    auto v = ms;
    std::sort(v.begin(), v.end());
    auto pct = [&](double p) {
      return v[std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size())))];
    };
    std::printf("%s: frames %zu  median %.2f ms  p90 %.2f ms  p99 %.2f ms  max %.2f ms\n", what, v.size(), pct(0.5), pct(0.9),
                pct(0.99), v.back());
  }
};

// Read right after the last frame, before the picture is copied out.
void PrintMemory(const ProcessMemory& m) {
  std::printf("memory: resident %.1f MB (own %.1f MB, mapped files %.1f MB), peak %.1f MB\n", m.residentMb, m.ownMb,
              m.filesMb, m.peakMb);
}

void PrintRenderStats(const Renderer& r) {
  if (std::string t = r.PassTimings(); !t.empty()) std::printf("%s\n", t.c_str());
  const RenderStats& s = r.stats();
  std::printf("last frame: %d meshes in %d draw calls (%d culled), %d rigs, %d shadow casters in %d draw calls, %d world labels, "
              "%d UI draw calls, %d post passes, %d glyphs\n",
              s.meshes, s.meshDraws, s.culled, s.rigs, s.shadows, s.shadowDraws, s.worldLabels, s.uiDraws, s.postPasses, s.glyphs);
}

std::string ScreenshotPath(const std::string& dataDir) {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  std::filesystem::path base = std::filesystem::path(dataDir) / (std::string("screenshot-") + stamp);
  std::string path = base.string() + ".png";
  std::error_code ec;
  for (int i = 2; std::filesystem::exists(path, ec) && i < 100; ++i) path = base.string() + "-" + std::to_string(i) + ".png";
  return path;
}

class Session {
 public:
  explicit Session(const Options& o, bool offscreen) : o_(o), offscreen_(offscreen) {}
  // The process-wide notifications must not call into a session that is gone.
  ~Session() { engine::Notifications::Default().onShow = nullptr; }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;
  int Run();
  bool Start();
  // Plays the time the player was away before the first frame is shown; false when the window
  // was closed meanwhile (the save then stays as it was before the run).
  bool PlayAwayTime();
  // The play loop, one frame at a time: the page runs PlayFrame from the browser's frame callback.
  void BeginPlay();
  bool PlayFrame();
  int EndPlay();
#ifdef __EMSCRIPTEN__
  // The page was hidden or is being left: nothing may wait for a quit that never comes.
  void PageHidden();
  // Where the first interactable button of that name is on the page ("x,y" in CSS pixels), or "".
  std::string ButtonCenter(std::string_view name);
#endif

 private:
  int Shot();
  void OpenPopup(const std::string& name);
  int Play();
  void SyncScreen();
  void SetListener();
  void TakeScreenshot();
  void RunDebugAction();

  const Options& o_;
  double awaySeconds_ = 0;
  bool offscreen_;
  engine::AppOptions appOptions_;
  Window window_;
  std::unique_ptr<engine::App> app_;
  std::unique_ptr<Renderer> renderer_;
  SdlInputSource* input_ = nullptr;
  SdlAudioBackend* audio_ = nullptr;
  int drawW_ = 0, drawH_ = 0;
  struct PlayState {
    bool vsync = false, screenshot = false, firstShown = false;
    Clock::time_point last;
    int framesLeft = -1;
    FrameStats work, frames;
  } play_;
  // Start-up milestones (ms since the program started), for --stats.
  std::vector<std::pair<const char*, double>> milestones_;
  void Milestone(const char* what) { milestones_.push_back({what, MsSince(kProcessStart)}); }
  void PrintStartup() const {
    std::printf("start-up:");
    double previous = 0;
    for (const auto& [what, at] : milestones_) {
      std::printf(" %s %.0f ms,", what, at - previous);
      previous = at;
    }
    std::printf(" first frame shown at %.0f ms\n", previous);
  }
};

bool Session::Start() {
  appOptions_.contentDir = park::ContentDirFor(o_);
  appOptions_.seed = o_.seed;
  if (!offscreen_) appOptions_.dataDir = o_.dataDir.empty() ? park::DefaultDataDir() : o_.dataDir;
  else if (!o_.dataDir.empty()) appOptions_.dataDir = o_.dataDir;

  std::string error;
  // Text needs no GL context: its glyphs are drawn while the window opens.
  renderer_ = std::make_unique<Renderer>();
  std::future<bool> fonts = std::async(engine::kJobLaunch, [this] { return renderer_->LoadFonts(appOptions_.contentDir); });
  // Whatever happens next, the font work ends before the renderer can go.
  struct Join {
    std::future<bool>& f;
    ~Join() {
      if (f.valid()) f.wait();
    }
  } join{fonts};
  if (!offscreen_) SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  if (!window_.Open("Jackpot Park", o_.width, o_.height, offscreen_, !offscreen_ && !o_.sizeGiven, error)) {
    std::fprintf(stderr, "jackpot-park: %s\n", error.c_str());
    return false;
  }
  Milestone("window");
  app_ = std::make_unique<engine::App>(appOptions_);
  if (!appOptions_.dataDir.empty() && !app_->prefs().IsPersistent()) {
    std::fprintf(stderr, "jackpot-park: the save folder %s cannot be used: %s\n", appOptions_.dataDir.c_str(),
                 app_->prefsOpenError().c_str());
    return false;
  }
  // Read before the scene loads: its managers save while they wake, and every save records the
  // time anew.
  if (!offscreen_ && app_->prefs().IsPersistent())
    awaySeconds_ = park::AwayTime::SecondsToPlay(app_->prefs(), engine::Clock::Now(), *park::AwaySettings::Current());
  park::AwayTime::StampSaves(app_->prefs());
  if (awaySeconds_ > 0) app_->prefs().HoldCommits(true);  // until the away run is whole (see PlayAway)
  fonts.wait();
  if (!renderer_->Init(appOptions_.contentDir, error)) {
    std::fprintf(stderr, "jackpot-park: the renderer cannot start: %s\n", error.c_str());
    return false;
  }
  Milestone("engine and renderer");
  engine::Notifications::Default().onShow = [this](const engine::ScheduledNotification& n) {
    engine::Log::Info("Notification: " + n.title + (n.text.empty() ? "" : " - " + n.text));
    renderer_->ShowToast(n.title, n.text);
  };
  input_ = static_cast<SdlInputSource*>(app_->input().SetSource(std::make_unique<SdlInputSource>()));
  if (!offscreen_) {
    engine::Platform::SetHeadless(false);
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
      engine::Log::Info(std::string("Gamepads are not available: ") + SDL_GetError());
    std::string audioError;
    if (auto backend = SdlAudioBackend::Open(audioError)) {
      audio_ = backend.get();
      app_->audio().SetBackend(std::move(backend));
    } else {
      engine::Log::Warning("Audio: " + audioError + "; the game plays without sound");
    }
  }
  SyncScreen();
  // Cameras and canvases that wake with the scene see the real screen.
  std::string scene = DefaultScene(o_);
  if (!app_->LoadScene(scene, &error)) {
    std::fprintf(stderr, "jackpot-park: %s\n", error.c_str());
    return false;
  }
  Milestone("scene");
  renderer_->SetPassTiming(o_.stats);
  app_->onRender = [this] {
    SetListener();
    renderer_->Draw(app_->scene(), drawW_, drawH_);
  };
  return true;
}

void Session::SyncScreen() {
  window_.DrawableSize(drawW_, drawH_);
  int ww = drawW_, wh = drawH_;
  SDL_GetWindowSize(window_.sdl(), &ww, &wh);
  if (input_) input_->mapper().SetViewport(ww, wh, drawW_, drawH_);
  engine::Screen::SetSize(drawW_, drawH_);
  if (!offscreen_) {
    float ddpi = 0;
    int display = SDL_GetWindowDisplayIndex(window_.sdl());
    if (display >= 0 && SDL_GetDisplayDPI(display, &ddpi, nullptr, nullptr) == 0 && ddpi > 0) {
      // The drawable may hold more pixels than the window has points.
      engine::Screen::SetDpi(ddpi * static_cast<float>(drawW_) / static_cast<float>(std::max(ww, 1)));
    }
  }
}

void Session::SetListener() {
  engine::Camera* cam = engine::Camera::Main();
  if (!cam || !cam->transform()) return;
  app_->audio().SetListener(cam->transform()->position());
  if (audio_ && app_->audio().silentBackend() == nullptr) audio_->SetListenerRight(cam->transform()->right());
}

// The park's debug action (test money) answers a key only, so no player meets it on screen.
void Session::RunDebugAction() {
  auto tools = app_->scene().FindObjectsOfType<park::Test>();
  if (tools.empty()) {
    engine::Log::Warning("F9: the park has no debug tools");
    return;
  }
  for (park::Test* t : tools) t->OnClick();
  engine::Log::Info("F9: debug action run");
}

void Session::TakeScreenshot() {
  std::string dir = appOptions_.dataDir.empty() ? std::string(".") : appOptions_.dataDir;
  std::string path = ScreenshotPath(dir);
  auto px = renderer_->ReadPixels(drawW_, drawH_);
  if (WritePng(path, drawW_, drawH_, px)) {
    engine::Log::Info("Screenshot: " + path);
    renderer_->ShowToast("Screenshot saved", path);
  } else {
    engine::Log::Error("Screenshot: cannot write " + path);
  }
}

// The popup a picture shows; the names are checked when the command line is read.
void Session::OpenPopup(const std::string& name) {
  if (name == "settings") {
    if (park::StackUI* stack = park::StackUI::Instance()) stack->OpenSettings();
  } else if (name == "quests") {
    if (park::DailyQuestsManager* m = park::DailyQuestsManager::Instance()) m->OpenPopup();
  } else if (name == "calendar") {
    if (park::DailyRewardsManager* m = park::DailyRewardsManager::Instance()) m->OpenPopup();
  } else if (name == "manager") {
    if (park::ParkManager* m = park::ParkManager::Instance()) m->OpenPopup();
  }
}

int Session::Shot() {
  FrameStats stats, cpu, mainCpu;
  std::unique_ptr<park::Autopilot> pilot;
  if (o_.autopilot || o_.tutorialStep >= 0 || o_.minutesGiven) {
    // The autopilot brings its own touch source in place of the window's.
    pilot = std::make_unique<park::Autopilot>(*app_);
    input_ = nullptr;
  }
  // Played unseen (nothing drawn): the game time asked for, then up to the tutorial step; the
  // character then stands for the frames, so the camera settles on where the step begins.
  auto playUnseen = [this](const std::function<bool()>& play) {
    auto render = std::move(app_->onRender);
    app_->onRender = nullptr;
    SyncScreen();
    const bool done = play();
    app_->onRender = std::move(render);
    return done;
  };
  if (o_.minutesGiven) {
    // A frame steps a sixtieth of a second, so this many frames reach the minute with room to
    // spare; the bound keeps a stopped clock from running forever.
    const double seconds = o_.minutes * 60;
    const int maxFrames = static_cast<int>(std::min(seconds * 60 + 600, 1e8));
    if (!playUnseen([&] { return park::PlayUntilGameTime(*app_, *pilot, seconds, maxFrames); })) {
      std::fprintf(stderr, "jackpot-park: the game clock did not reach minute %g\n", o_.minutes);
      app_->Quit();
      return 1;
    }
  }
  if (o_.tutorialStep >= 0) {
    constexpr int kMaxFrames = 10 * 60 * 60;
    if (!playUnseen([&] { return park::PlayUntilTutorialStep(*app_, *pilot, o_.tutorialStep, kMaxFrames); })) {
      std::fprintf(stderr, "jackpot-park: the tutorial did not reach step %d within ten game minutes\n", o_.tutorialStep);
      app_->Quit();
      return 1;
    }
  }
  if (pilot && !o_.autopilot) pilot.reset();
  if (!o_.popup.empty()) OpenPopup(o_.popup);
  for (int i = 0; i < o_.frames; ++i) {
    auto f0 = Clock::now();
    double c0 = ProcessCpuMs(), m0 = ThreadCpuMs();
    SyncScreen();
    if (pilot) pilot->Tick();
    app_->Frame();
    glFinish();  // nothing is presented offscreen: wait for the picture so the figure is honest
    stats.ms.push_back(MsSince(f0));
    cpu.ms.push_back(ProcessCpuMs() - c0);
    mainCpu.ms.push_back(ThreadCpuMs() - m0);
    if (i == 0) Milestone("first frame");
  }
  const ProcessMemory memory = ReadProcessMemory();
  auto px = renderer_->ReadPixels(drawW_, drawH_);
  app_->Quit();
  if (o_.stats) {
    PrintStartup();
    stats.Print("frame time");
    cpu.Print("processor time, all threads");
    mainCpu.Print("processor time, main thread");
    PrintRenderStats(*renderer_);
    PrintMemory(memory);
  }
  if (!WritePng(o_.out, drawW_, drawH_, px)) {
    std::fprintf(stderr, "jackpot-park: cannot write %s\n", o_.out.c_str());
    return 1;
  }
  std::printf("wrote %s (%dx%d, %d frames)\n", o_.out.c_str(), drawW_, drawH_, o_.frames);
  return 0;
}

bool Session::PlayAwayTime() {
  if (!(awaySeconds_ > 0)) return true;
  engine::Log::Info("Away: playing " + std::to_string(static_cast<long>(awaySeconds_ / 60)) + " minutes the player was away");
  park::AwayRunOptions options;
  options.onProgress = [this](double share) {
    // A logout or Ctrl+C stops the run as closing the window does, not after the whole run.
    if (engine::QuitSignalReceived() != 0) return false;
    SDL_Event e;
    while (SDL_PollEvent(&e))
      if (e.type == SDL_QUIT) return false;
    SyncScreen();
    renderer_->DrawProgress("While you were away...", static_cast<float>(share), drawW_, drawH_);
    window_.Swap();
    return true;
  };
  park::AwaySummary summary = park::PlayAway(*app_, awaySeconds_, options);
  if (summary.stopped) {
    engine::Log::Info("Away: the window closed during the away run; the save stays as it was");
    return false;
  }
  engine::Log::Info("Away: " + std::to_string(summary.frames) + " frames in " + std::to_string(summary.wallSeconds) + " s");
  park::ShowAwayPopup(summary);
  return true;
}

void Session::BeginPlay() {
  play_.vsync = window_.SetVsync(true);
  play_.last = Clock::now();
  play_.framesLeft = o_.framesGiven ? o_.frames : -1;
}

bool Session::PlayFrame() {
  PlayState& p = play_;
  auto f0 = Clock::now();
  SDL_Event e;
  bool quit = false;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT:
        quit = true;
        break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) app_->Focus(true);
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
          input_->ReleaseAll();  // a held finger must not keep steering while away
          app_->Focus(false);
#ifdef __EMSCRIPTEN__
          // A tab is closed without a quit: what the game writes on quit is written now.
          app_->WriteQuitValues();
#endif
        }
        break;
      case SDL_CONTROLLERDEVICEADDED:
        if (SDL_IsGameController(e.cdevice.which)) SDL_GameControllerOpen(e.cdevice.which);
        break;
      case SDL_KEYDOWN:
        if (e.key.keysym.sym == SDLK_F11 && !e.key.repeat) {
          window_.ToggleFullscreen();
          break;
        }
        if (e.key.keysym.sym == SDLK_F12 && !e.key.repeat) {
          p.screenshot = true;
          break;
        }
        if (e.key.keysym.sym == SDLK_F9 && !e.key.repeat) {
          RunDebugAction();
          break;
        }
        input_->Handle(e);
        break;
      default:
        input_->Handle(e);
        break;
    }
  }
  if (quit || engine::QuitSignalReceived() != 0) return false;
  SyncScreen();
  auto now = Clock::now();
  double dt = std::min(0.1, std::chrono::duration<double>(now - p.last).count());
  p.last = now;
  app_->Frame(dt);
  if (p.screenshot) {
    TakeScreenshot();
    p.screenshot = false;
  }
  p.work.ms.push_back(MsSince(f0));
  window_.Swap();
  if (!p.firstShown) {
    p.firstShown = true;
    Milestone("first frame");
#ifdef __EMSCRIPTEN__
    EM_ASM({ if (Module.jpFirstFrame) Module.jpFirstFrame(); });
#endif
  }
#ifndef __EMSCRIPTEN__
  // Vsync paces to the display; a lower target rate (or no vsync) waits out the rest. The page
  // is paced by the browser's animation frames instead.
  int target = engine::Time::targetFrameRate();
  if (target > 0) {
    auto period = std::chrono::duration<double>(1.0 / target);
    auto elapsed = Clock::now() - f0;
    int refresh = window_.RefreshRate();
    if (!p.vsync || (refresh > 0 && target < refresh - 2)) {
      if (elapsed < period) std::this_thread::sleep_for(period - elapsed);
    }
  }
#endif
  p.frames.ms.push_back(MsSince(f0));
  if (p.framesLeft > 0) p.framesLeft--;
  return p.framesLeft != 0;
}

int Session::EndPlay() {
  const ProcessMemory memory = ReadProcessMemory();
  app_->Quit();
  if (o_.stats) {
    PrintStartup();
    play_.work.Print("frame work (update and draw)");
    play_.frames.Print("frame time (presented)");
    PrintRenderStats(*renderer_);
    PrintMemory(memory);
  }
  // The HUD said so while it lasted; the terminal (or a launcher's log) keeps the last word.
  if (const std::size_t unsaved = app_->prefs().UnsavedChangeCount(); unsaved > 0 && app_->prefs().SaveFailing()) {
    std::fprintf(stderr, "jackpot-park: %s\n",
                 engine::PreferenceStore::UnsavedText(unsaved, app_->prefs().SaveError()).c_str());
    return 1;
  }
  if (const int signo = engine::QuitSignalReceived(); signo != 0) return 128 + signo;
  return 0;
}

int Session::Play() {
  if (!PlayAwayTime()) {
    app_->Quit();
    const int signo = engine::QuitSignalReceived();
    return signo != 0 ? 128 + signo : 0;
  }
  BeginPlay();
  if (play_.framesLeft != 0)
    while (PlayFrame()) {
    }
  return EndPlay();
}

#ifdef __EMSCRIPTEN__
std::string Session::ButtonCenter(std::string_view name) {
  int ww = drawW_, wh = drawH_;
  SDL_GetWindowSize(window_.sdl(), &ww, &wh);
  for (engine::Button* b : app_->scene().FindObjectsOfType<engine::Button>()) {
    engine::SceneObject* obj = b->sceneObject();
    if (!obj || obj->name != name || !b->interactable) continue;
    auto* layout = obj->GetComponent<engine::RectLayout>();
    if (!layout) continue;
    engine::Rect r = layout->ScreenRect();
    // Screen pixels count up from the bottom; the page's count down from the top.
    float x = (r.x + r.width / 2) * static_cast<float>(ww) / static_cast<float>(std::max(drawW_, 1));
    float y = (static_cast<float>(drawH_) - (r.y + r.height / 2)) * static_cast<float>(wh) / static_cast<float>(std::max(drawH_, 1));
    return std::to_string(x) + "," + std::to_string(y);
  }
  return "";
}

void Session::PageHidden() {
  if (input_) input_->ReleaseAll();
  app_->Focus(false);
  app_->WriteQuitValues();
}
#endif

int Session::Run() {
  if (!Start()) return 1;
  return offscreen_ ? Shot() : Play();
}

}  // namespace

// Without a display the park is still played: the autopilot plays ten minutes headless, then
// pictures of the park it built are taken offscreen from the same save.
int PlayHeadless(const Options& o) {
  std::printf("No display was found, so the game window cannot open here.\n"
              "Playing 10 minutes with the autopilot instead (headless)...\n");
  std::string outDir = (std::filesystem::current_path() / "jackpot-park-headless").string();
  std::error_code ec;
  std::filesystem::remove_all(outDir + "/save", ec);
  std::filesystem::create_directories(outDir + "/save", ec);
  park::SimOptions so;
  so.minutes = 10;
  so.seed = o.seed;
  so.dataDir = outDir + "/save";
  so.contentDir = park::ContentDirFor(o);
  so.reportPath = outDir + "/report.json";
  so.chartPath = outDir + "/chart.svg";
  int rc = park::RunSimCommand(so, std::cout, std::cerr);
  if (rc != 0) return rc;
  const int frames[] = {30, 240};
  for (int i = 0; i < 2; ++i) {
    Options shot = o;
    shot.command = "shot";
    shot.dataDir = so.dataDir;
    shot.frames = frames[i];
    shot.autopilot = true;
    shot.out = outDir + "/park-" + std::to_string(i + 1) + ".png";
    if (Session(shot, true).Run() != 0) return 1;
  }
  std::printf("Everything is in %s: report.json, chart.svg, park-1.png, park-2.png\n"
              "To play yourself, run make play on a machine with a display.\n",
              outDir.c_str());
  return 0;
}

#ifdef __EMSCRIPTEN__
namespace {
// The page's session outlives main(): the browser calls its frames until the tab goes.
Options g_webOptions;
std::unique_ptr<Session> g_webSession;
}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void jp_web_page_hidden() {
  if (g_webSession) g_webSession->PageHidden();
}

// For tools that drive the page (the browser test taps buttons by name).
extern "C" EMSCRIPTEN_KEEPALIVE const char* jp_web_button_center(const char* name) {
  static std::string answer;
  answer = g_webSession && name ? g_webSession->ButtonCenter(name) : std::string();
  return answer.c_str();
}
#endif

int Run(const Options& o) {
  if (o.command == "shot") return Session(o, true).Run();
#ifdef __EMSCRIPTEN__
  if (o.command == "play") {
    g_webOptions = o;
    g_webSession = std::make_unique<Session>(g_webOptions, false);
    if (!g_webSession->Start()) return 1;
    if (!g_webSession->PlayAwayTime()) return 0;
    g_webSession->BeginPlay();
    emscripten_set_main_loop_arg([](void* s) { static_cast<Session*>(s)->PlayFrame(); }, g_webSession.get(), 0, true);
    return 0;
  }
#endif
  if (o.command == "play") {
    if (!DisplayAvailable()) return PlayHeadless(o);
    return Session(o, false).Run();
  }
  return park::RunHeadlessCommand(o, std::cin, std::cout, std::cerr);
}

}  // namespace client
