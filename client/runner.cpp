#include "client/runner.hpp"

#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>

#include "client/renderer.hpp"
#include "client/window.hpp"
#include "engine/engine.hpp"
#include "sim/save_command.hpp"
#include "sim/simulation.hpp"
#include <iostream>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace client {
namespace {

std::string DefaultScene(const Options& o) {
  if (!o.scene.empty()) return o.scene;
  std::string park = engine::Resources::Resolve("scenes/park.scene.json");
  if (std::filesystem::exists(park)) return "scenes/park.scene.json";
  return "scenes/sample.scene.json";
}

std::string ContentDir(const Options& o) {
  if (!o.contentDir.empty()) return o.contentDir;
  // Next to the executable first (installed layout), then the source tree's content folder.
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    auto beside = exe.parent_path() / "content";
    if (std::filesystem::exists(beside / "scenes")) return beside.string();
  }
  return JP_CONTENT_DIR;
}

bool WritePng(const std::string& path, int w, int h, const std::vector<unsigned char>& rgba) {
  return stbi_write_png(path.c_str(), w, h, 4, rgba.data(), w * 4) != 0;
}

struct FrameStats {
  std::vector<double> ms;
  void Print() const {
    if (ms.empty()) return;
    auto v = ms;
    std::sort(v.begin(), v.end());
    auto pct = [&](double p) { return v[std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size())))]; };
    std::printf("frames %zu  median %.2f ms  p90 %.2f ms  p99 %.2f ms  max %.2f ms\n", v.size(), pct(0.5), pct(0.9), pct(0.99),
                v.back());
  }
};

int RunWindowed(const Options& o, bool offscreen) {
  auto t0 = std::chrono::steady_clock::now();
  engine::AppOptions ao;
  ao.contentDir = ContentDir(o);
  ao.seed = o.seed;
  if (o.command == "play") {
    ao.dataDir = o.dataDir.empty() ? DefaultDataDir() : o.dataDir;
  } else if (!o.dataDir.empty()) {
    ao.dataDir = o.dataDir;
  }
  Window window;
  std::string error;
  if (!window.Open("Jackpot Park", o.width, o.height, offscreen, error)) {
    std::fprintf(stderr, "jackpot-park: %s\n", error.c_str());
    return 1;
  }
  engine::App app(ao);
  if (!ao.dataDir.empty() && !app.prefs().IsPersistent()) {
    std::fprintf(stderr, "jackpot-park: the save folder %s cannot be used (see the log above)\n", ao.dataDir.c_str());
    return 1;
  }
  Renderer renderer;
  if (!renderer.Init(ao.contentDir, error)) {
    std::fprintf(stderr, "jackpot-park: %s\n", error.c_str());
    return 1;
  }
  std::string scenePath = DefaultScene(o);
  if (!app.LoadScene(scenePath, &error)) {
    std::fprintf(stderr, "jackpot-park: %s\n", error.c_str());
    return 1;
  }
  int w = o.width, h = o.height;
  app.onRender = [&] {
    window.DrawableSize(w, h);
    renderer.Draw(app.scene(), w, h);
  };
  FrameStats stats;
  bool firstShown = false;
  if (offscreen) {
    for (int i = 0; i < o.frames; ++i) {
      auto f0 = std::chrono::steady_clock::now();
      app.Frame();
      stats.ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - f0).count());
      if (!firstShown) {
        firstShown = true;
        if (o.stats)
          std::printf("first frame after %.1f ms\n",
                      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
      }
    }
    auto px = renderer.ReadPixels(w, h);
    app.Quit();
    if (o.stats) stats.Print();
    if (!WritePng(o.out, w, h, px)) {
      std::fprintf(stderr, "jackpot-park: cannot write %s\n", o.out.c_str());
      return 1;
    }
    std::printf("wrote %s (%dx%d, %d frames)\n", o.out.c_str(), w, h, o.frames);
    return 0;
  }
  window.SetVsync(true);
  bool running = true;
  auto last = std::chrono::steady_clock::now();
  int framesLeft = o.framesGiven ? o.frames : -1;
  while (running && framesLeft != 0) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      if (e.type == SDL_QUIT) running = false;
      if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_F11) window.ToggleFullscreen();
      if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) app.Focus(true);
      if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) app.Focus(false);
    }
    auto now = std::chrono::steady_clock::now();
    double dt = std::min(0.1, std::chrono::duration<double>(now - last).count());
    last = now;
    app.Frame(dt);
    window.Swap();
    stats.ms.push_back(dt * 1000.0);
    if (framesLeft > 0) framesLeft--;
  }
  app.Quit();
  if (o.stats) stats.Print();
  return 0;
}

}  // namespace

int Run(const Options& o) {
  if (o.command == "shot") return RunWindowed(o, true);
  if (o.command == "play") {
    if (!DisplayAvailable()) {
      std::printf("No display was found, so the game window cannot open here.\n"
                  "To get a picture of the park without a display, run: make shot\n"
                  "(or: jackpot-park shot --out park.png)\n");
      return 0;
    }
    return RunWindowed(o, false);
  }
  if (o.command == "sim") {
    park::SimOptions so;
    so.minutes = o.minutes;
    so.seed = o.seed;
    so.dataDir = o.dataDir;
    so.contentDir = ContentDir(o);
    if (!o.scene.empty()) so.scene = o.scene;
    so.reportPath = o.report;
    so.chartPath = o.chart;
    return park::RunSimCommand(so, std::cout, std::cerr);
  }
  if (o.command == "save") {
    std::string dir = o.dataDir.empty() ? DefaultDataDir() : o.dataDir;
    return park::RunSaveCommand(dir, o.args, o.yes, std::cin, std::cout, std::cerr);
  }
  std::fprintf(stderr, "jackpot-park: the '%s' command is not available in this build\n", o.command.c_str());
  return 2;
}

}  // namespace client
