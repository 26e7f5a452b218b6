#pragma once
// Shared by the libFuzzer targets: a quiet log, a scratch folder, and a way to stop the run on
// a broken promise (the fuzzer keeps the input that did it).
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/core/log.hpp"

namespace fuzz {

// Engine logging of bad input is expected here, thousands of times a second; only the
// fuzzer's own report should reach the terminal.
inline void QuietLog() { engine::Log::SetConsoleLevel(static_cast<engine::LogLevel>(99)); }

// With JP_FUZZ_SHOW set, refusals are printed: for checking what a seed or a saved input does.
inline void Show(const std::string& what) {
  static const bool show = std::getenv("JP_FUZZ_SHOW") != nullptr;
  if (show) std::fprintf(stderr, "fuzz: %s\n", what.c_str());
}

[[noreturn]] inline void Broken(const char* what) {
  std::fprintf(stderr, "fuzz: broken promise: %s\n", what);
  std::abort();
}

// A folder of this process under $TMPDIR (else /tmp), removed at exit. Never destroyed, so the
// exit handler that removes it can still read its name.
inline const std::string& ScratchDir() {
  static const std::string* dir = [] {
    const char* base = std::getenv("TMPDIR");
    auto* path = new std::string(std::string(base && base[0] ? base : "/tmp") + "/jp-fuzz-" + std::to_string(::getpid()));
    std::filesystem::remove_all(*path);
    std::filesystem::create_directories(*path);
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(ScratchDir(), ec);
    });
    return path;
  }();
  return *dir;
}

}  // namespace fuzz

namespace fuzz {

// A content folder of this process: the helper files of tests/fuzz/content (templates and
// assets the seeds name) copied into the scratch folder, so inputs can be written beside them.
inline const std::string& ContentDir() {
  static const std::string dir = [] {
    std::string path = ScratchDir() + "/content";
    std::filesystem::copy(JP_FUZZ_CONTENT_DIR, path, std::filesystem::copy_options::recursive);
    return path;
  }();
  return dir;
}

}  // namespace fuzz
