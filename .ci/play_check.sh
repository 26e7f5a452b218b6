#!/usr/bin/env bash
# Five minutes of the default park played by the autopilot: the tutorial must be done and no
# error logged.
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(mktemp)
trap 'rm -f "$out"' EXIT
${JP_BIN:-./build/jackpot-park} sim --minutes 5 --seed 7 | tee "$out" | tail -n 3
summary=$(grep '^Played' "$out")
case "$summary" in
  *"tutorial done"*) ;;
  *) echo "play check: the autopilot did not finish the tutorial in 5 minutes" >&2; exit 1 ;;
esac
case "$summary" in
  *", 0 errors,"*) ;;
  *) echo "play check: errors were logged during play" >&2; exit 1 ;;
esac
echo "play check: passed"
