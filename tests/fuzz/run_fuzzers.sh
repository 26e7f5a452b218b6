#!/usr/bin/env bash
# Builds the libFuzzer targets with clang into build-fuzz/ and runs each for a while; fails when
# one of them finds a crash, a sanitizer report, a leak or a broken promise.
#
#   tests/fuzz/run_fuzzers.sh [--if-available] [SECONDS] [TARGET...]
#
# SECONDS per target (default 60, or $FUZZ_SECONDS); TARGETs default to all of them.
# --if-available: without clang++ or its fuzzer runtime, say so and succeed (for CI machines
# without clang). $FUZZ_JOBS fuzzers run at a time (default 2), $JOBS build jobs (default 2).
# Inputs that found new paths go to build-fuzz/corpus/<target>; crashing inputs to
# build-fuzz/artifacts/. Seeds live in tests/fuzz/corpus/<target>; copy a fixed crash there to
# keep it as a regression input.
set -euo pipefail
cd "$(dirname "$0")/../.."

all_targets=(game_data save_import scene_loader asset_loader)
if_available=0
if [[ "${1:-}" == "--if-available" ]]; then
  if_available=1
  shift
fi
seconds="${FUZZ_SECONDS:-60}"
if [[ "${1:-}" =~ ^[0-9]+$ ]]; then
  seconds="$1"
  shift
fi
targets=("$@")
[[ ${#targets[@]} -gt 0 ]] || targets=("${all_targets[@]}")
for t in "${targets[@]}"; do
  [[ " ${all_targets[*]} " == *" $t "* ]] || { echo "run_fuzzers: unknown target '$t' (${all_targets[*]})" >&2; exit 2; }
done

build="${FUZZ_BUILD_DIR:-build-fuzz}"
cxx="${FUZZ_CXX:-clang++}"
cc="${FUZZ_CC:-clang}"
fuzz_jobs="${FUZZ_JOBS:-2}"
build_jobs="${JOBS:-2}"

unavailable() {
  if [[ $if_available == 1 ]]; then
    echo "run_fuzzers: skipped: $1"
    exit 0
  fi
  echo "run_fuzzers: $1" >&2
  exit 1
}
command -v "$cxx" >/dev/null 2>&1 || unavailable "$cxx not found"
command -v "$cc" >/dev/null 2>&1 || unavailable "$cc not found"
probe_dir="$(mktemp -d)"
trap 'rm -rf "$probe_dir"' EXIT
printf 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }\n' >"$probe_dir/probe.cpp"
"$cxx" -fsanitize=fuzzer,address,undefined "$probe_dir/probe.cpp" -o "$probe_dir/probe" >"$probe_dir/log" 2>&1 ||
  unavailable "$cxx cannot link libFuzzer programs (on Debian: apt-get install libclang-rt-14-dev): $(head -c 300 "$probe_dir/log")"

# Libraries at -O1 with line tables: fast enough to fuzz, and crash reports name the line.
if [[ ! -f "$build/build.ninja" ]]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="$cxx" \
    -DCMAKE_BUILD_TYPE=Fuzz -DCMAKE_CXX_FLAGS_FUZZ="-O1 -g1" -DCMAKE_C_FLAGS_FUZZ="-O1 -g1" \
    -DJP_FUZZ=ON -DJP_BUILD_TESTS=OFF -DJP_BUILD_CLIENT=OFF
fi
cmake --build "$build" -j "$build_jobs" --target "${targets[@]/%/_fuzzer}"

mkdir -p "$build/artifacts" "$build/logs"
# Leaks count; undefined behaviour already stops the run (-fno-sanitize-recover in the build).
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0:allocator_may_return_null=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"

declare -A pid_of=()
failed=()
finish() {
  local t="$1" rc=0
  wait "${pid_of[$t]}" || rc=$?
  local log="$build/logs/$t.log"
  echo "$t: $(grep -E '^stat::(number_of_executed_units|new_units_added|peak_rss_mb)' "$log" | tr -s ' \n' ' ' || true)"
  if [[ $rc != 0 ]]; then
    failed+=("$t")
    echo "run_fuzzers: $t FAILED (exit $rc); the report:" >&2
    grep -E -A40 '==[0-9]+==ERROR|runtime error|fuzz: broken promise|deadly signal|Timeout|out-of-memory' "$log" | head -80 >&2 || tail -40 "$log" >&2
    ls -1 "$build/artifacts/$t-"* 2>/dev/null | sed "s|^|  reproduce: $build/tests/fuzz/${t}_fuzzer |" >&2 || true
  fi
  unset "pid_of[$t]"
}

for t in "${targets[@]}"; do
  while [[ ${#pid_of[@]} -ge $fuzz_jobs ]]; do
    # Wait for the oldest running one; the targets take the same time each.
    for running in "${!pid_of[@]}"; do finish "$running"; break; done
  done
  mkdir -p "$build/corpus/$t"
  dict=()
  case "$t" in
    scene_loader | asset_loader) dict=(-dict=tests/fuzz/content.dict) ;;
    game_data) dict=(-dict=tests/fuzz/game_data.dict) ;;
  esac
  echo "run_fuzzers: $t for ${seconds}s"
  # Inputs up to 256 KiB, so mutations reach past the nesting depth and size limits of the
  # readers (the deep_first_member seeds start there).
  "$build/tests/fuzz/${t}_fuzzer" "${dict[@]}" "$build/corpus/$t" "tests/fuzz/corpus/$t" \
    -max_total_time="$seconds" -max_len=262144 -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$build/artifacts/$t-" >"$build/logs/$t.log" 2>&1 &
  pid_of[$t]=$!
done
for running in "${!pid_of[@]}"; do finish "$running"; done

if [[ ${#failed[@]} -gt 0 ]]; then
  echo "run_fuzzers: failed: ${failed[*]} (logs in $build/logs)" >&2
  exit 1
fi
echo "run_fuzzers: all ${#targets[@]} targets ran ${seconds}s without a finding"
