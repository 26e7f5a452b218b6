#!/usr/bin/env bash
# The pictures the README shows (docs/pictures/), taken with the game's own offscreen `shot`:
# a new park, the park after the autopilot has played an hour (portrait and landscape), and the
# daily quests over that park. Fixed seed, fresh data folders and game time played unseen, so
# the same build takes the same pictures. optipng, when installed, makes the files smaller.
#
#   tools/take_pictures.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
bin=${1:-build}/jackpot-park
out=docs/pictures
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"
shot() {
  local name=$1
  shift
  "$bin" shot --seed 7 --data-dir "$work/$name" --out "$out/$name.png" "$@"
}
shot start --frames 120 --size 540x960
shot busy-park --minutes 60 --frames 90 --size 540x960
shot busy-park-landscape --minutes 60 --frames 90 --size 1280x720
shot quests --minutes 60 --frames 45 --size 540x960 --popup quests
if command -v optipng >/dev/null; then optipng -quiet -o2 "$out"/*.png; fi
ls -l "$out"
