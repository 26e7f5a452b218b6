#!/usr/bin/env python3
"""Synthesises the park's sounds into content/sounds/ as 16-bit mono WAV files.

Deterministic (no outside libraries, noise from a fixed-seed generator): the same script always
writes the same bytes, so the sounds can be made again and diffed.

    python3 tools/synth_sounds.py [output_dir]

Every effect has a soft attack and a soft release and peaks well below full scale; they share
one key (C major pentatonic) so they sit together with the music loop. The loop renders into a
buffer of exactly its length and folds every note tail that runs past the end back onto the
start, so it repeats without a seam.
"""
import math
import os
import struct
import sys

EFFECT_RATE = 44100
MUSIC_RATE = 22050
TWO_PI = 2.0 * math.pi


def note(name):
    """Frequency of a note name such as 'C5' or 'A4' (A4 = 440 Hz)."""
    names = {"C": -9, "D": -7, "E": -5, "F": -4, "G": -2, "A": 0, "B": 2}
    semis = names[name[0]] + 12 * (int(name[1:]) - 4)
    return 440.0 * 2.0 ** (semis / 12.0)


class Noise:
    """A small linear congruential generator: the same numbers on every machine."""

    def __init__(self, seed):
        self.state = seed & 0xFFFFFFFF

    def next(self):
        self.state = (1664525 * self.state + 1013904223) & 0xFFFFFFFF
        return self.state / 2147483648.0 - 1.0


def smooth_edge(x):
    """0 at 0, 1 at 1, with zero slope at both ends (raised cosine)."""
    if x <= 0.0:
        return 0.0
    if x >= 1.0:
        return 1.0
    return 0.5 - 0.5 * math.cos(math.pi * x)


def envelope(t, attack, decay, length):
    """Soft attack, exponential decay (time constant `decay`), and a soft fade over the last
    fifth of `length` so every sound ends at exactly zero."""
    a = smooth_edge(t / attack) if attack > 0 else 1.0
    d = math.exp(-t / decay) if decay > 0 else 1.0
    tail = length * 0.2
    r = smooth_edge((length - t) / tail) if tail > 0 else 1.0
    return a * d * r


def tone(buf, rate, start, freq, length, amp, attack=0.004, decay=0.2, partials=((1.0, 1.0),), sweep_to=None):
    """Adds a note to `buf` (a list of floats) from `start` seconds. `partials` are (multiple,
    weight) pairs; `sweep_to` glides the pitch exponentially to that frequency over the note."""
    n = int(length * rate)
    first = int(start * rate)
    phases = [0.0] * len(partials)
    total = sum(w for _, w in partials)
    for i in range(n):
        t = i / rate
        f = freq
        if sweep_to:
            f = freq * (sweep_to / freq) ** (t / length)
        e = envelope(t, attack, decay, length) * amp / total
        s = 0.0
        for k, (mult, weight) in enumerate(partials):
            phases[k] += TWO_PI * f * mult / rate
            s += weight * math.sin(phases[k])
        j = first + i
        if j < len(buf):
            buf[j] += e * s


def noise_burst(buf, rate, start, length, amp, seed, cutoff, attack=0.001, decay=0.01):
    """Low-passed noise (one-pole filter at `cutoff` Hz) with an envelope."""
    gen = Noise(seed)
    alpha = 1.0 - math.exp(-TWO_PI * cutoff / rate)
    y = 0.0
    first = int(start * rate)
    for i in range(int(length * rate)):
        t = i / rate
        y += alpha * (gen.next() - y)
        j = first + i
        if j < len(buf):
            buf[j] += envelope(t, attack, decay, length) * amp * y


def normalise(buf, peak):
    top = max(abs(s) for s in buf) or 1.0
    return [s * peak / top for s in buf]


def write_wav(path, rate, samples):
    data = bytearray()
    for s in samples:
        v = int(round(max(-1.0, min(1.0, s)) * 32767.0))
        data += struct.pack("<h", v)
    with open(path, "wb") as f:
        f.write(b"RIFF")
        f.write(struct.pack("<I", 36 + len(data)))
        f.write(b"WAVE")
        f.write(b"fmt ")
        f.write(struct.pack("<IHHIIHH", 16, 1, 1, rate, rate * 2, 2, 16))
        f.write(b"data")
        f.write(struct.pack("<I", len(data)))
        f.write(bytes(data))


# ---- effects ------------------------------------------------------------------------------------

BELL = ((1.0, 1.0), (2.0, 0.25), (3.0, 0.08))
SOFT = ((1.0, 1.0), (2.0, 0.12))


def click():
    """A short, soft tick for buttons."""
    length = 0.05
    buf = [0.0] * int(length * EFFECT_RATE)
    tone(buf, EFFECT_RATE, 0.0, note("G6"), length, 0.6, attack=0.001, decay=0.008, partials=SOFT)
    noise_burst(buf, EFFECT_RATE, 0.0, 0.03, 0.35, seed=7, cutoff=3500, attack=0.0008, decay=0.005)
    return normalise(buf, 0.35)


def coin():
    """Money: a short, bright coin tick. Pads pay ten times a second while the player stands on
    them, so it is brief and decays fast: repeated, it becomes a light counting patter."""
    length = 0.2
    buf = [0.0] * int(length * EFFECT_RATE)
    tone(buf, EFFECT_RATE, 0.0, note("E6"), 0.05, 0.45, attack=0.0015, decay=0.012, partials=BELL)
    tone(buf, EFFECT_RATE, 0.025, note("A6"), 0.175, 0.8, attack=0.0015, decay=0.04, partials=BELL)
    return normalise(buf, 0.36)


def collect():
    """Collecting a whole pile: a brighter run of three bell notes."""
    length = 0.6
    buf = [0.0] * int(length * EFFECT_RATE)
    for k, (name, at) in enumerate((("E6", 0.0), ("G6", 0.06), ("C7", 0.12))):
        tone(buf, EFFECT_RATE, at, note(name), length - at, 0.6 + 0.1 * k, attack=0.002, decay=0.09 + 0.04 * k,
             partials=BELL)
    return normalise(buf, 0.4)


def pop():
    """An item lands on a stack: a short, round pop that glides down."""
    length = 0.12
    buf = [0.0] * int(length * EFFECT_RATE)
    tone(buf, EFFECT_RATE, 0.0, 720.0, length, 1.0, attack=0.003, decay=0.035, partials=SOFT, sweep_to=260.0)
    return normalise(buf, 0.4)


def machine_take():
    """A machine takes a chip or card: a wooden knock with a little metal ping on top."""
    length = 0.2
    buf = [0.0] * int(length * EFFECT_RATE)
    tone(buf, EFFECT_RATE, 0.0, 240.0, 0.12, 1.0, attack=0.002, decay=0.025, partials=SOFT, sweep_to=150.0)
    noise_burst(buf, EFFECT_RATE, 0.0, 0.04, 0.4, seed=11, cutoff=1800, attack=0.001, decay=0.008)
    tone(buf, EFFECT_RATE, 0.015, note("C7"), 0.185, 0.25, attack=0.002, decay=0.05, partials=BELL)
    return normalise(buf, 0.38)


def upgrade():
    """A purchase or an upgrade: a rising pentatonic arpeggio that settles on a soft chord."""
    length = 1.1
    buf = [0.0] * int(length * EFFECT_RATE)
    steps = ("C5", "E5", "G5", "A5", "C6")
    for k, name in enumerate(steps):
        at = 0.08 * k
        last = k == len(steps) - 1
        tone(buf, EFFECT_RATE, at, note(name), length - at, 0.7, attack=0.006,
             decay=0.45 if last else 0.14, partials=BELL)
    # The chord under the last note swells in gently.
    for name in ("C5", "E5", "G5"):
        tone(buf, EFFECT_RATE, 0.32, note(name), length - 0.32, 0.22, attack=0.06, decay=0.5, partials=SOFT)
    return normalise(buf, 0.42)


def reel_spin():
    """A machine's reels spin: a train of soft ticks that speeds up and slows down, over a faint
    whirr."""
    length = 1.4
    buf = [0.0] * int(length * EFFECT_RATE)
    t = 0.0
    k = 0
    while t < length - 0.06:
        # Ticks 70 ms apart at the ends, 40 ms apart in the middle.
        gap = 0.04 + 0.03 * abs(math.cos(math.pi * t / length))
        pitch = note("G5") if k % 2 == 0 else note("E5")
        tone(buf, EFFECT_RATE, t, pitch, 0.05, 0.5, attack=0.001, decay=0.012, partials=SOFT)
        noise_burst(buf, EFFECT_RATE, t, 0.02, 0.25, seed=100 + k, cutoff=2500, attack=0.0008, decay=0.004)
        t += gap
        k += 1
    whirr = [0.0] * len(buf)
    noise_burst(whirr, EFFECT_RATE, 0.0, length, 0.15, seed=5, cutoff=400, attack=0.15, decay=10.0)
    buf = [a + b for a, b in zip(buf, whirr)]
    # The spin comes to rest on a small bell.
    tone(buf, EFFECT_RATE, length - 0.3, note("C6"), 0.3, 0.5, attack=0.003, decay=0.1, partials=BELL)
    return normalise(buf, 0.36)


# ---- music --------------------------------------------------------------------------------------

def music_loop():
    """A quiet 12-second loop in C major pentatonic: a soft pad, a round bass and a sparse bell
    melody at 80 beats per minute."""
    beats = 16
    beat = 60.0 / 80.0
    length = beats * beat
    rate = MUSIC_RATE
    n = int(round(length * rate))
    buf = [0.0] * n

    def fold_note(start, freq, dur, amp, attack, decay, partials):
        # Renders the note on its own and folds what runs past the end onto the start.
        part = [0.0] * int(dur * rate + 1)
        tone(part, rate, 0.0, freq, dur, amp, attack=attack, decay=decay, partials=partials)
        first = int(round(start * rate))
        for i, s in enumerate(part):
            buf[(first + i) % n] += s

    chords = (("C4", "E4", "G4"), ("A3", "C4", "E4"), ("G3", "C4", "D4"), ("C4", "E4", "A4"))
    bass = ("C3", "A2", "G2", "C3")
    for c, names in enumerate(chords):
        at = c * 4 * beat
        for name in names:
            fold_note(at, note(name), 4 * beat + 0.8, 0.12, attack=0.6, decay=4.0, partials=SOFT)
        fold_note(at, note(bass[c]), 2 * beat, 0.16, attack=0.03, decay=0.9, partials=SOFT)
        fold_note(at + 2 * beat, note(bass[c]), 2 * beat, 0.12, attack=0.03, decay=0.9, partials=SOFT)

    # (beat, note) pairs; rests between phrases keep it calm.
    melody = ((0, "E5"), (1, "G5"), (2, "A5"), (3.5, "G5"),
              (4, "E5"), (5, "C5"), (6.5, "D5"),
              (8, "G5"), (9, "A5"), (10, "C6"), (11.5, "A5"),
              (12, "G5"), (13, "E5"), (14, "D5"), (15, "C5"))
    for at, name in melody:
        fold_note(at * beat, note(name), 1.6, 0.1, attack=0.01, decay=0.5, partials=BELL)
    return normalise(buf, 0.28)


SOUNDS = {
    "button_click.wav": (EFFECT_RATE, click),
    "get_money.wav": (EFFECT_RATE, coin),
    "collect_money.wav": (EFFECT_RATE, collect),
    "upgrade.wav": (EFFECT_RATE, upgrade),
    "get_object.wav": (EFFECT_RATE, pop),
    "machine_get.wav": (EFFECT_RATE, machine_take),
    "machine_leave.wav": (EFFECT_RATE, reel_spin),
    "music_loop.wav": (MUSIC_RATE, music_loop),
}


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "content", "sounds")
    os.makedirs(out, exist_ok=True)
    for name, (rate, make) in SOUNDS.items():
        write_wav(os.path.join(out, name), rate, make())
        print("wrote", os.path.join(out, name))


if __name__ == "__main__":
    main()
