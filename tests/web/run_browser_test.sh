#!/usr/bin/env bash
# The browser test: installs puppeteer-core (pinned by package-lock.json, never a browser) into
# WEB_DIR, takes the desktop shot of the park at the page's size when the desktop program is
# built, and drives the page in Debian's chromium.
#   tests/web/run_browser_test.sh [WEB_DIR] [BUILD_DIR]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
web=$(cd "${1:-build-web}" && pwd)
build=${2:-build}
[ -f "$web/index.html" ] || { echo "browser test: $web/index.html is missing (make web)" >&2; exit 1; }
mod="$web/browser-test"
mkdir -p "$mod"
cp "$here/package.json" "$here/package-lock.json" "$here/browser_test.mjs" "$here/../../client/web/serve.mjs" "$mod/"
if [ ! -d "$mod/node_modules/puppeteer-core" ]; then
  (cd "$mod" && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --ignore-scripts --no-audit --no-fund --silent)
fi
shot=""
if [ -x "$build/jackpot-park" ]; then
  shot="$web/desktop-shot.png"
  data=$(mktemp -d)
  "$build/jackpot-park" shot --size 480x800 --frames 200 --data-dir "$data" --out "$shot" >/dev/null
  rm -rf "$data"
fi
node "$mod/browser_test.mjs" "$web" $shot
