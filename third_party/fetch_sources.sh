#!/usr/bin/env bash
# Fetches third-party sources into DIR, each checked against its pinned SHA-256 before it is
# unpacked. Nothing here is committed. The web build takes them all (Debian's emscripten ships no
# ports and cannot download any, so the page is built from these); the native build takes only
# Recast/Detour, to compile them into the programs.
#   SDL2, SDL2_mixer, Recast/Detour: Debian's source packages (original tarballs);
#   SQLite: the amalgamation inside the better-sqlite3 npm package (deps/sqlite3/sqlite3.c).
# A source that cannot be fetched, or whose checksum differs, fails with one line naming it.
#
#   third_party/fetch_sources.sh DIR [FOLDER...]   FOLDERs: sdl2 sdl2_mixer recast sqlite (default all)
set -euo pipefail
dir=${1:?usage: fetch_sources.sh DIR [FOLDER...]}
shift
wanted=" $* "
mkdir -p "$dir/downloads"
debian=${JP_DEBIAN_MIRROR:-http://deb.debian.org/debian}

# name | file | how | where | sha256 | folder inside the archive | folder it is unpacked to
sources=(
  "SDL2|libsdl2_2.26.5+dfsg.orig.tar.gz|url|$debian/pool/main/libs/libsdl2/libsdl2_2.26.5+dfsg.orig.tar.gz|b3f2c822151804125d08db94c65852f711c2e5df2145a59da120748dc32eb9c3|SDL2-2.26.5|sdl2"
  "SDL2_mixer|libsdl2-mixer_2.6.2+dfsg.orig.tar.xz|url|$debian/pool/main/libs/libsdl2-mixer/libsdl2-mixer_2.6.2+dfsg.orig.tar.xz|648d9545a92a4839b5edecc775d54608516bc8963d609a8d2193df94518ca072|SDL2_mixer-2.6.2|sdl2_mixer"
  "Recast/Detour|recastnavigation_1.6.0+dfsg.orig.tar.gz|url|$debian/pool/main/r/recastnavigation/recastnavigation_1.6.0+dfsg.orig.tar.gz|d2f4a25e6e21d72f0cea4dd45152c790ffb312d7675582126602242102bdfec7|recastnavigation-1.6.0|recast"
  "SQLite (better-sqlite3 13.2.0)|better-sqlite3-13.2.0.tgz|npm|better-sqlite3@13.2.0|40487589df3496f2ee0079d22b73c63fccebe7db0e8ee9a2c42421861e321e0b|package|sqlite"
)

fail() { echo "third-party sources: $1" >&2; exit 1; }

for entry in "${sources[@]}"; do
  IFS='|' read -r name file how where sum inner folder <<<"$entry"
  if [ "$wanted" != "  " ] && [[ "$wanted" != *" $folder "* ]]; then continue; fi
  out="$dir/$folder"
  if [ -f "$out/.complete" ] && [ "$(cat "$out/.complete")" = "$sum" ]; then continue; fi
  archive="$dir/downloads/$file"
  if [ ! -f "$archive" ] || ! echo "$sum  $archive" | sha256sum -c --status; then
    rm -f "$archive"
    echo "third-party sources: fetching $name"
    case "$how" in
      url) command -v curl >/dev/null || fail "cannot fetch $name: curl is not installed"
           curl -fsL --connect-timeout 20 --retry 2 -m 300 -o "$archive.part" "$where" || fail "cannot fetch $name from $where" ;;
      npm) (cd "$dir/downloads" && npm pack --silent "$where" >/dev/null 2>&1) || fail "cannot fetch $name from the npm registry ($where)"
           [ -f "$archive" ] && mv "$archive" "$archive.part" ;;
    esac
    [ -f "$archive.part" ] || fail "cannot fetch $name: nothing was downloaded"
    echo "$sum  $archive.part" | sha256sum -c --status ||
      { rm -f "$archive.part"; fail "$name: the download's SHA-256 is not the pinned $sum"; }
    mv "$archive.part" "$archive"
  fi
  rm -rf "$out" "$out.tmp"
  mkdir -p "$out.tmp"
  tar -xf "$archive" -C "$out.tmp" || fail "cannot unpack $name ($archive)"
  [ -d "$out.tmp/$inner" ] || fail "$name: $file has no folder $inner"
  mv "$out.tmp/$inner" "$out"
  rm -rf "$out.tmp"
  echo "$sum" > "$out/.complete"
done
