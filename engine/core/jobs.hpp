#pragma once
// How work handed to std::async runs: on a thread of its own where the program has threads, and
// on the caller's thread when its result is first waited for where it has none (the web page is
// built without them: a thread that is asked for there never starts, and its future never ends).
#include <future>

namespace engine {
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
inline constexpr std::launch kJobLaunch = std::launch::deferred;
inline constexpr bool kHasThreads = false;
#else
inline constexpr std::launch kJobLaunch = std::launch::async;
inline constexpr bool kHasThreads = true;
#endif
}  // namespace engine
