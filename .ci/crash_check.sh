#!/usr/bin/env bash
# Kills the autopilot's game with SIGKILL at 20 random moments and restarts it from the same
# data folder; the store must stay sound and never fall more than 2 seconds behind. The checks
# are described in .ci/crash_check.py.
#
#   .ci/crash_check.sh     JP_BIN (default ./build/jackpot-park-headless), CRASH_SEED, CRASH_ROUNDS
set -euo pipefail
cd "$(dirname "$0")/.."
command -v python3 >/dev/null 2>&1 || { echo "crash check: python3 is needed (apt-get install python3)" >&2; exit 1; }
exec python3 .ci/crash_check.py
