#!/usr/bin/env bash
# Eight hours of game time played by the autopilot, as fast as the machine allows: no crash, no
# error logged, resident memory grows by at most 2 MB after the first hour, the number of scene
# objects stays bounded once the park is built, and no employee or visitor stands still on its way
# somewhere for more than a minute (the report's liveness); then ten-hour runs of more seeds, for
# the liveness and the error log alone. Prints the figures.
#
#   .ci/soak.sh    JP_BIN (default ./build/jackpot-park-headless), SOAK_MINUTES (480), SOAK_SEED (7),
#                  LIVENESS_SEEDS ("4 9"; empty for none), LIVENESS_MINUTES (600)
set -euo pipefail
cd "$(dirname "$0")/.."
bin="${JP_BIN:-./build/jackpot-park-headless}"
minutes="${SOAK_MINUTES:-480}"
seed="${SOAK_SEED:-7}"
liveness_seeds="${LIVENESS_SEEDS-4 9}"
liveness_minutes="${LIVENESS_MINUTES:-600}"
[[ -x "$bin" ]] || { echo "soak: $bin is not a program (build first, or set JP_BIN)" >&2; exit 1; }
command -v python3 >/dev/null 2>&1 || { echo "soak: python3 is needed (apt-get install python3)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Fails when an employee or a visitor of the report stood still on its way for over a minute, or
# when an error was logged.
check_liveness() {
  python3 - "$1" <<'EOF'
import json
import sys

STILL_LIMIT = 60  # seconds
report = json.load(open(sys.argv[1]))
failed = False
for kind in ("employees", "visitors"):
    spell = report["liveness"][kind]
    where = (f" ({spell['who']} at {[round(v, 1) for v in spell['where']]} from minute {spell['from_minute']:.1f})"
             if spell["who"] else "")
    print(f"soak: longest still {kind[:-1]} on its way: {spell['longest_still_seconds']:.1f} s{where}")
    if spell["longest_still_seconds"] > STILL_LIMIT:
        print(f"soak: FAILED: {kind[:-1]} stood still on its way for {spell['longest_still_seconds']:.0f} s (limit "
              f"{STILL_LIMIT} s)", file=sys.stderr)
        failed = True
if report["log"]["errors"]:
    print(f"soak: FAILED: {report['log']['errors']} errors logged, first: {report['log']['first_errors'][:3]}",
          file=sys.stderr)
    failed = True
sys.exit(1 if failed else 0)
EOF
}

echo "soak: $minutes minutes of autopilot play with $bin (seed $seed)"
set +e
"$bin" sim --minutes "$minutes" --seed "$seed" --memory --report "$work/report.json" >"$work/out.txt" 2>"$work/err.txt" </dev/null
rc=$?
set -e
grep '^Played' "$work/out.txt" || true
if [[ $rc -ne 0 ]]; then
  echo "soak: the game exited with $rc" >&2
  tail -n 20 "$work/err.txt" >&2
  exit 1
fi

python3 - "$work/report.json" <<'EOF'
import json
import sys

# Resident memory may grow by this much after the first hour (allocator pools, caches warming).
RSS_GROWTH_KB = 2048
# Past the first hour the park may still grow (stations, employees, visitors); its object count
# may rise by this fraction over the first hour's peak, not without end.
OBJECT_GROWTH = 1.0

report = json.load(open(sys.argv[1]))
timeline = report["timeline"]
problems = []
if report["log"]["errors"]:
    problems.append(f"{report['log']['errors']} errors logged, first: {report['log']['first_errors'][:3]}")
if len(timeline) < 61:
    sys.exit(f"soak: the run is shorter than an hour ({len(timeline)} minutes); nothing to compare")
hour = next(r for r in timeline if r["minute"] == 60)
later = [r for r in timeline if r["minute"] >= 60]
first_hour = [r for r in timeline if r["minute"] <= 60]
rss_peak = max(later, key=lambda r: r["rss_kb"])
growth = rss_peak["rss_kb"] - hour["rss_kb"]
objects = [r["scene_objects"] for r in timeline]
first_peak = max(r["scene_objects"] for r in first_hour)
late_peak = max(r["scene_objects"] for r in later)
last = timeline[-1]
print(f"soak: {report['minutes']:.0f} game minutes in {report['wall_seconds']:.0f} s "
      f"({report['realtime_factor']:.0f}x real time)")
print(f"soak: resident memory {timeline[0]['rss_kb']} kB at minute 1, {hour['rss_kb']} kB at minute 60, "
      f"{last['rss_kb']} kB at the end, peak after the first hour {rss_peak['rss_kb']} kB at minute "
      f"{rss_peak['minute']} (+{growth} kB; limit +{RSS_GROWTH_KB} kB)")
print(f"soak: scene objects {min(objects)} to {max(objects)}; first hour's peak {first_peak}, later peak {late_peak}, "
      f"at the end {last['scene_objects']}")
served = [r["visitors_served"] for r in timeline]
busy_until = next((r["minute"] for r in reversed(timeline) if r["visitors_served"] < served[-1]), 0)
if last["minute"] - busy_until > 60:
    print(f"soak: note: no visitor was served after minute {busy_until}: the park stood still for the rest of the run, "
          f"so the figures cover less play (try another SOAK_SEED)")
if growth > RSS_GROWTH_KB:
    problems.append(f"resident memory grew by {growth} kB after the first hour (limit {RSS_GROWTH_KB} kB)")
if late_peak > first_peak * (1 + OBJECT_GROWTH):
    problems.append(f"scene objects reached {late_peak}, more than {1 + OBJECT_GROWTH:g} times the first hour's peak "
                    f"{first_peak}")
if problems:
    for p in problems:
        print(f"soak: FAILED: {p}", file=sys.stderr)
    sys.exit(1)
print("soak: memory and scene objects passed")
EOF
check_liveness "$work/report.json"

for s in $liveness_seeds; do
  echo "soak: $liveness_minutes minutes of autopilot play for the liveness (seed $s)"
  if ! "$bin" sim --minutes "$liveness_minutes" --seed "$s" --report "$work/live-$s.json" >"$work/out.txt" \
    2>"$work/err.txt" </dev/null; then
    echo "soak: the game exited with an error (seed $s)" >&2
    tail -n 20 "$work/err.txt" >&2
    exit 1
  fi
  grep '^Played' "$work/out.txt" || true
  check_liveness "$work/live-$s.json"
done
echo "soak: liveness passed"
