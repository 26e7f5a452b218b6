#!/usr/bin/env bash
# Builds every test program with AddressSanitizer and UndefinedBehaviorSanitizer into
# build-asan/ (no client, no benchmarks) and runs them with ctest, then plays five minutes of the
# default park with the autopilot in the instrumented jackpot-park-headless. Any sanitizer report
# fails the test or the play that caused it, and so the script; so do errors logged during play
# and a tutorial left unfinished.
#
#   .ci/sanitize.sh        $JOBS build and test jobs (default: the cores this process may use)
set -euo pipefail
cd "$(dirname "$0")/.."

# Warnings are the normal build's business (CI makes them errors there); GCC's sanitizer
# instrumentation adds false -Wstringop-overflow reports of its own, so this build keeps
# warnings as warnings.
unset CI

build="${SANITIZE_BUILD_DIR:-build-asan}"
jobs="${JOBS:-$(nproc 2>/dev/null || echo 2)}"

# -O1 keeps the instrumented tests quick and the build short; -g0 keeps links small on small
# machines (reports still name the functions).
if [[ ! -f "$build/build.ninja" ]]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Sanitize \
    -DCMAKE_CXX_FLAGS_SANITIZE="-O1 -g0" -DCMAKE_C_FLAGS_SANITIZE="-O1 -g0" \
    -DJP_SANITIZE=ON -DJP_BUILD_CLIENT=OFF -DJP_BUILD_BENCH=OFF
fi
cmake --build "$build" -j "$jobs"

# Leaks count as failures; undefined behaviour stops the program instead of scrolling past.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:check_initialization_order=1:strict_init_order=1:detect_stack_use_after_return=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
# The ten hours of autopilot play would take most of the timeout instrumented; the normal suite
# and the soak play them, and five minutes of play follow here.
ctest --test-dir "$build" --output-on-failure -j "$jobs" --timeout 600 -E '^ParkLeftAloneRun\.'
JP_BIN="$build/jackpot-park-headless" .ci/play_check.sh
