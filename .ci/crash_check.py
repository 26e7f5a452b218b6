#!/usr/bin/env python3
"""Crash safety of the save: the autopilot plays the default park in one data folder and the
process is killed with SIGKILL at random moments, then started again from the same folder.

After every kill:
  * the store file (with its write-ahead log) passes SQLite's `PRAGMA integrity_check`;
  * the game record's balance is no lower than the lowest balance the game had in the last
    2 seconds (wall time) before the kill. Purchases lower the balance on purpose, so the
    lowest one of the window is the bound; when nothing was bought it is simply the balance
    2 seconds before the kill. The game writes its balance over wall time with
    `sim --trace-balance` (every 0.25 s and at every fall);
  * every station and employee level in the saved record is no lower than the level it had
    2 seconds before the kill (levels only rise; the trace carries them too);
  * no error was logged and the store was not set aside as damaged.
A last run plays to its end from the same folder and must log no error.

Environment: JP_BIN (default ./build/jackpot-park-headless), CRASH_ROUNDS (20), CRASH_SEED
(random; printed, and the same seed repeats the same kill times), CRASH_MAX_DELAY (seconds,
6), CRASH_KEEP=1 keeps the work folder.
"""
import os
import random
import re
import shutil
import signal
import sqlite3
import subprocess
import sys
import tempfile
import time

WINDOW_SECONDS = 2.0
GAME_SEED = 7


WORK = None


def fail(message):
    print(f"crash check: FAILED: {message}", file=sys.stderr)
    if WORK:
        print(f"crash check: the traces, logs and store copies are in {WORK}", file=sys.stderr)
    sys.exit(1)


def read_trace(path):
    points = []
    try:
        with open(path) as f:
            for line in f:
                if line.startswith("#"):
                    continue
                parts = line.split()
                # A line cut short by the kill is not a complete reading.
                if len(parts) != 3 or not line.endswith("\n"):
                    continue
                points.append((float(parts[0]), float(parts[1]), parse_levels(parts[2])))
    except FileNotFoundError:
        pass
    return points


def parse_levels(text):
    """"s:1,2,0/b:1,0" -> ([1, 2, 0], [1, 0])."""
    stations, employees = text.split("/")
    def numbers(part):
        values = part.split(":", 1)[1]
        return [int(v) for v in values.split(",")] if values else []
    return numbers(stations), numbers(employees)


def levels_before(points, kill_at):
    """The levels held WINDOW_SECONDS before the kill: those of the last reading at or before
    that moment (levels only change at a reading)."""
    before = [p for p in points if p[0] <= kill_at - WINDOW_SECONDS]
    return before[-1][2] if before else None


def window_minimum(points, kill_at):
    """The lowest balance of [kill_at - WINDOW_SECONDS, kill_at]: every reading inside it and
    the last one before it, which held at the window's start (the balance only falls at a
    reading)."""
    start = kill_at - WINDOW_SECONDS
    before = [p for p in points if p[0] < start]
    inside = [p for p in points if start <= p[0] <= kill_at]
    candidates = inside + before[-1:]
    return min(p[1] for p in candidates) if candidates else None


def copy_store(data_dir, copy_dir):
    os.makedirs(copy_dir)
    for name in ("prefs.sqlite", "prefs.sqlite-wal"):
        src = os.path.join(data_dir, name)
        if os.path.exists(src):
            shutil.copy2(src, os.path.join(copy_dir, name))


def integrity(copy_dir):
    path = os.path.join(copy_dir, "prefs.sqlite")
    if not os.path.exists(path):
        return "ok"  # killed before the store was created
    con = sqlite3.connect(path)
    try:
        rows = [r[0] for r in con.execute("PRAGMA integrity_check")]
    finally:
        con.close()
    return "ok" if rows == ["ok"] else "; ".join(rows[:5])


def saved_record(binary, copy_dir):
    """The record's balance and levels as the game reads them (`save show`), or None without a
    record."""
    r = subprocess.run([binary, "save", "show", "--data-dir", copy_dir], stdin=subprocess.DEVNULL,
                       capture_output=True, text=True, timeout=60)
    if r.returncode != 0:
        fail(f"save show exited with {r.returncode}: {r.stderr.strip()}")
    if "[error]" in r.stderr:
        fail(f"save show logged an error: {r.stderr.strip()}")
    if r.stdout.startswith("No game record"):
        return None
    m = re.search(r"^Balance: .*\(([^()]+)\)$", r.stdout, re.M)
    if not m:
        fail(f"save show printed no readable balance:\n{r.stdout}")
    stations, employees, section = [], [], None
    for line in r.stdout.splitlines():
        if line in ("Stations:", "Employees:"):
            section = stations if line == "Stations:" else employees
        elif not line.startswith("  "):
            section = None
        elif section is not None and re.match(r"^  \d+: ", line):
            level = re.search(r", level (\d+)", line)
            section.append(int(level.group(1)) if level else 0)
    return float(m.group(1)), (stations, employees)


def saved_balance(binary, copy_dir):
    record = saved_record(binary, copy_dir)
    return None if record is None else record[0]


def check_levels(name, saved, bound):
    """Every level of `bound` is kept in `saved`; gives a message for the first that is not."""
    for kind, have, had in (("station", saved[0], bound[0]), ("employee", saved[1], bound[1])):
        for i, level in enumerate(had):
            kept = have[i] if i < len(have) else 0
            if kept < level:
                return f"{name}: {kind} {i} is at level {kept} in the store, below level {level} of {WINDOW_SECONDS:g} s before the kill"
    return None


def check_logs(round_name, stderr_path, data_dir):
    with open(stderr_path, errors="replace") as f:
        errors = [line.rstrip() for line in f if line.startswith("[error]")]
    if errors:
        fail(f"{round_name}: the game logged errors:\n  " + "\n  ".join(errors[:10]))
    damaged = [n for n in os.listdir(data_dir) if ".damaged-" in n]
    if damaged:
        fail(f"{round_name}: the store was set aside as damaged: {damaged}")


def main():
    binary = os.environ.get("JP_BIN", "./build/jackpot-park-headless")
    if not os.access(binary, os.X_OK):
        fail(f"{binary} is not a program (build first, or set JP_BIN)")
    rounds = int(os.environ.get("CRASH_ROUNDS", "20"))
    max_delay = float(os.environ.get("CRASH_MAX_DELAY", "6"))
    seed = int(os.environ.get("CRASH_SEED", str(random.SystemRandom().randrange(1, 1 << 31))))
    rng = random.Random(seed)
    global WORK
    work = WORK = tempfile.mkdtemp(prefix="jp-crash-")
    data_dir = os.path.join(work, "save")
    print(f"crash check: {rounds} kills, seed {seed} (CRASH_SEED={seed} repeats them), {binary}")
    began = time.monotonic()
    restored = None  # the balance the store held after the last kill; None: no record yet
    restored_levels = None
    lowest_margin = None
    levels_checked = 0
    for n in range(1, rounds + 1):
        name = f"round {n}"
        delay = rng.uniform(0.2, max_delay)
        trace = os.path.join(work, f"trace-{n}.txt")
        out_path, err_path = os.path.join(work, f"out-{n}.txt"), os.path.join(work, f"err-{n}.txt")
        with open(out_path, "w") as out, open(err_path, "w") as err:
            started = time.monotonic()
            proc = subprocess.Popen([binary, "sim", "--minutes", "100000", "--seed", str(GAME_SEED), "--data-dir", data_dir,
                                     "--trace-balance", trace], stdin=subprocess.DEVNULL, stdout=out, stderr=err)
            try:
                rc = proc.wait(timeout=delay)
                fail(f"{name}: the game ended by itself (exit code {rc}) before the kill; see {err_path}")
            except subprocess.TimeoutExpired:
                pass
            proc.send_signal(signal.SIGKILL)
            proc.wait()
            killed_at = time.monotonic()
        check_logs(name, err_path, data_dir)
        points = read_trace(trace)
        # Until its first reading the game holds what it loaded: the balance the store held.
        if restored is not None:
            points.insert(0, (started, restored, restored_levels))
        bound = window_minimum(points, killed_at)
        level_bound = levels_before(points, killed_at)
        if level_bound is None:
            # Killed within 2 s of its start: the store then held what the last round left.
            level_bound = restored_levels
        copy_dir = os.path.join(work, f"store-{n}")
        copy_store(data_dir, copy_dir)
        verdict = integrity(copy_dir)
        if verdict != "ok":
            fail(f"{name}: the store fails PRAGMA integrity_check after the kill: {verdict}")
        record = saved_record(binary, copy_dir)
        balance, levels = record if record is not None else (None, None)
        shown = points[-1][1] if points else None
        if balance is None:
            if restored is not None:
                fail(f"{name}: the game record is gone after the kill (it held {restored})")
            if points and points[0][0] < killed_at - WINDOW_SECONDS:
                fail(f"{name}: the game played for {killed_at - points[0][0]:.2f} s, yet the store holds no game record")
            print(f"{name}: killed after {killed_at - started:.2f} s, before the first save: the park starts fresh")
            continue
        if bound is not None:
            # The game writes amounts with 15 significant digits; the trace with 17.
            if balance < bound - 1e-12 * max(1.0, abs(bound)):
                fail(f"{name}: killed after {killed_at - started:.2f} s, last reading {shown}; the store holds {balance}, "
                     f"below {bound}, the lowest balance of the last {WINDOW_SECONDS:g} s (trace {trace}, seed {seed})")
            margin = balance - bound
            lowest_margin = margin if lowest_margin is None else min(lowest_margin, margin)
        if level_bound is not None:
            problem = check_levels(name, levels, level_bound)
            if problem:
                fail(f"{problem} (trace {trace}, seed {seed})")
            levels_checked += 1
        print(f"{name}: killed after {killed_at - started:.2f} s; last reading {shown}, lowest of the last "
              f"{WINDOW_SECONDS:g} s {bound}, in the store {balance}: ok")
        restored = balance
        restored_levels = levels

    # A last run from the same folder plays to its end: the park loads cleanly after all that.
    err_path = os.path.join(work, "err-final.txt")
    with open(err_path, "w") as err:
        r = subprocess.run([binary, "sim", "--minutes", "1", "--seed", str(GAME_SEED), "--data-dir", data_dir],
                           stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=err, text=True, timeout=240)
    if r.returncode != 0:
        fail(f"the last run exited with {r.returncode}; see {err_path}")
    check_logs("the last run", err_path, data_dir)
    summary = [line for line in r.stdout.splitlines() if line.startswith("Played")]
    if not summary or ", 0 errors," not in summary[-1]:
        fail(f"the last run logged errors: {summary}")
    if saved_balance(binary, data_dir) is None:
        fail("the last run left no game record")
    print(f"last run: {summary[-1]}")
    if not os.environ.get("CRASH_KEEP"):
        shutil.rmtree(work, ignore_errors=True)
    else:
        print(f"crash check: work folder kept: {work}")
    print(f"crash check: passed: {rounds} kills in {time.monotonic() - began:.0f} s, the store always sound and never "
          f"behind the last {WINDOW_SECONDS:g} s (smallest margin {lowest_margin}; levels checked after {levels_checked} kills)")


if __name__ == "__main__":
    main()
