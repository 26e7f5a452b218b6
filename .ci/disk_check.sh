#!/usr/bin/env bash
# Plays on a small disk of its own (a 2 MB tmpfs) and fills it: the game must say that the disk
# is full, exit with an error instead of a success, and keep what it had saved.
#   1. two minutes of play on the empty disk: saved, exit 0;
#   2. three minutes with only 256 KB left: the store's log stays small, so every save lands;
#   3. a start on a full disk: refused with "the disk is full", the store as it was;
#   4. a new park on a disk that fills up during the run: a non-zero exit naming what could
#      not be saved, the store sound and holding what was saved before.
# Mounting needs root (or CAP_SYS_ADMIN); without it the check says it skipped.
#
#   .ci/disk_check.sh     JP_BIN (default ./build/jackpot-park-headless)
set -euo pipefail
cd "$(dirname "$0")/.."
BIN=${JP_BIN:-./build/jackpot-park-headless}
[ -x "$BIN" ] || { echo "disk check: $BIN is not a program (build first, or set JP_BIN)" >&2; exit 1; }
work=$(mktemp -d /tmp/jp-disk-XXXXXX)
disk=$work/disk
mkdir "$disk"
if ! mount -t tmpfs -o size=2m,mode=0700 jp-disk-check "$disk" 2>/dev/null; then
  rm -rf "$work"
  echo "disk check: skipped: this machine does not allow mounting a tmpfs here"
  exit 0
fi
cleanup() {
  umount "$disk" 2>/dev/null || umount -l "$disk" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
data=$disk/save

fail() {
  echo "disk check: FAILED: $1" >&2
  for f in "$work"/err-*.txt; do [ -s "$f" ] && { echo "--- $f" >&2; tail -5 "$f" >&2; }; done
  exit 1
}
balance() {
  "$BIN" save show --data-dir "$data" 2>/dev/null | sed -n 's/^Balance: .*(\(.*\))$/\1/p'
}
fill() {  # leaves $1 bytes free
  rm -f "$disk/filler"
  local avail
  avail=$(df --output=avail -B1 "$disk" | tail -1)
  if [ "$1" -eq 0 ]; then
    dd if=/dev/zero of="$disk/filler" bs=64k 2>/dev/null || true
  else
    head -c $((avail - $1)) /dev/zero > "$disk/filler"
  fi
}
play() {  # name minutes: the exit code in $rc
  rc=0
  "$BIN" sim --minutes "$2" --seed 7 --data-dir "$data" > "$work/out-$1.txt" 2> "$work/err-$1.txt" || rc=$?
}

play 1 2
[ "$rc" -eq 0 ] || fail "two minutes on an empty disk exited with $rc"
first=$(balance)
[ -n "$first" ] || fail "no game record after two minutes of play"
echo "disk check: 1. two minutes on the empty disk: saved, balance $first"

fill $((256 * 1024))
play 2 3
[ "$rc" -eq 0 ] || fail "three minutes with 256 KB free exited with $rc (the log outgrew the disk?)"
grep -q '^\[error\]' "$work/err-2.txt" && fail "three minutes with 256 KB free logged an error"
second=$(balance)
echo "disk check: 2. three minutes with 256 KB free: every save landed, balance $second"

fill 0
play 3 1
[ "$rc" -ne 0 ] || fail "a start on a full disk exited with 0"
grep -q "disk is full" "$work/err-3.txt" || fail "a start on a full disk did not say that the disk is full"
rm -f "$disk/filler"
[ "$(balance)" = "$second" ] || fail "after a start on a full disk the store holds $(balance), not $second"
echo "disk check: 3. a start on a full disk: refused ($(grep -m1 'disk is full' "$work/err-3.txt" | cut -c1-120)), the store as it was"

# A new park with 64 KB free: the first saves fit, then the store outgrows the disk.
data=$disk/fresh
fill $((64 * 1024))
play 4 5
[ "$rc" -ne 0 ] || fail "a run whose disk filled up exited with 0"
grep -q "could not be saved" "$work/err-4.txt" || fail "a run whose disk filled up did not say what could not be saved"
grep -q "disk is full" "$work/err-4.txt" || fail "a run whose disk filled up did not say that the disk is full"
rm -f "$disk/filler"
python3 - "$data/prefs.sqlite" <<'PY' || fail "the store fails PRAGMA integrity_check after the disk filled up"
import sqlite3, sys
con = sqlite3.connect(sys.argv[1])
sys.exit(0 if [r[0] for r in con.execute("PRAGMA integrity_check")] == ["ok"] else 1)
PY
kept=$(balance)
[ -n "$kept" ] || fail "no game record after the disk filled up"
echo "disk check: 4. the disk filled up during a run: exit $rc, $(grep -m1 'could not be saved' "$work/err-4.txt" | cut -c1-140)"
echo "disk check: passed: the store kept balance $kept"
