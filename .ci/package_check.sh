#!/usr/bin/env bash
# The Debian package of the build folder (`make package`, which reuses what `make test` built):
# lintian finds no error, apt installs it, both programs run from /usr/games on the installed
# content, the menu entry and the AppStream metadata validate, and apt removes it again.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
make --no-print-directory package BUILD_DIR="$build"
deb=$(realpath "$(ls -t "$build"/jackpot-park_*.deb | head -n 1)")
version=$(dpkg-deb -f "$deb" Version)
echo "package: $deb"
dpkg-deb -f "$deb" Depends

lintian --fail-on error "$deb"

if dpkg-query -W -f='${Status}' jackpot-park 2>/dev/null | grep -q "install ok installed"; then
  echo "package check: jackpot-park is installed already; not touching it" >&2
  exit 1
fi
trap 'apt-get remove --purge -y jackpot-park > /dev/null' EXIT
DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "$deb"

# Run away from the source tree: what the programs find must come from the install prefix.
work=$(mktemp -d)
cd "$work"
test "$(/usr/games/jackpot-park-headless --version)" = "jackpot-park-headless $version"
test "$(/usr/games/jackpot-park --version)" = "jackpot-park $version"
/usr/games/jackpot-park-headless sim --minutes 1 --data-dir "$work/sim" > sim.log 2>&1 || { cat sim.log; exit 1; }
grep '^Played' sim.log | grep -q ', 0 errors,' || { cat sim.log; exit 1; }
grep '^Played' sim.log
/usr/games/jackpot-park shot --out "$work/shot.png" --data-dir "$work/shot" > shot.log 2>&1 || { cat shot.log; exit 1; }
if grep -q "^\[error\]" shot.log; then cat shot.log; exit 1; fi
test "$(head -c 8 shot.png | od -An -tx1 | tr -d ' \n')" = "89504e470d0a1a0a"
desktop-file-validate /usr/share/applications/com.jackpotpark.game.desktop
appstreamcli validate --no-net /usr/share/metainfo/com.jackpotpark.game.metainfo.xml
for page in jackpot-park jackpot-park-headless; do zcat /usr/share/man/man6/$page.6.gz | grep -q '^\.SH' ; done

apt-get remove --purge -y jackpot-park
trap - EXIT
test ! -e /usr/games/jackpot-park && test ! -e /usr/share/games/jackpot-park
rm -rf "$work"
echo "package check: $(basename "$deb") passed"
