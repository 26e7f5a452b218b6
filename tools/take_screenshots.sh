#!/usr/bin/env bash
# Pictures of the park for docs/screenshots, which the AppStream metadata shows: the game's own
# offscreen `shot`, once on a new park and once after the autopilot has played an hour (seven
# seconds of frames, so the welcome-back notice has gone). The file name gives the caption
# ("2-the-park-after-an-hour.png" -> "The park after an hour").
#
#   tools/take_screenshots.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
bin=${1:-build}
out=docs/screenshots
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"
"$bin/jackpot-park" shot --autopilot --frames 240 --size 720x1280 --seed 7 --data-dir "$work/new" --out "$out/1-a-new-park.png"
"$bin/jackpot-park-headless" sim --minutes 60 --seed 7 --data-dir "$work/hour" > "$work/sim.log"
"$bin/jackpot-park" shot --autopilot --frames 420 --size 720x1280 --seed 7 --data-dir "$work/hour" --out "$out/2-the-park-after-an-hour.png"
ls -l "$out"
