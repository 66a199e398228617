#!/usr/bin/env python3
"""Makes the game's sounds and music as 16-bit mono WAV files: synthesis from a fixed seed, the
same bytes on every run.

Usage: python3 tools/assets/sounds.py OUT_DIR
       python3 tools/assets/sounds.py --engine-sweep FILE   (the engine loop at rising revs)

Plain Python. The loops (engine, squeal, both music tracks) are periodic by construction: every
partial is a whole number of cycles over the loop, and notes that ring past the end are written
on from the start, so the last sample runs on into the first.
"""
import math
import os
import random
import struct
import sys
import wave

RATE = 22050
TAU = 2.0 * math.pi

# The engine loop's firing frequency at pitch 1; the game turns the pitch with the revs.
ENGINE_BASE_HZ = 60.0
ENGINE_LOOP_SECONDS = 0.5


def write_wav(path, samples):
    peak = max(1e-9, max(abs(s) for s in samples))
    gain = 0.89 / peak  # every clip normalised; the game sets the loudness
    data = bytearray()
    for s in samples:
        data += struct.pack('<h', int(round(max(-1.0, min(1.0, s * gain)) * 32767)))
    with wave.open(path, 'wb') as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(bytes(data))


def frames(seconds):
    return int(round(seconds * RATE))


def partials(n, components):
    """A loop of n samples from (frequency, amplitude, phase) sine components."""
    out = [0.0] * n
    for freq, amp, phase in components:
        w = TAU * freq / RATE
        for i in range(n):
            out[i] += amp * math.sin(w * i + phase)
    return out


def band_noise(rng, n, low, high, amp):
    """Noise that loops over n samples: random-phase partials on the loop's own harmonics."""
    step = RATE / n
    comps = []
    k = max(1, int(low / step))
    while k * step <= high:
        comps.append((k * step, amp * rng.uniform(0.5, 1.0), rng.uniform(0.0, TAU)))
        k += 1
    return partials(n, comps)


# ---- Loops ------------------------------------------------------------------------------------

def engine(rng):
    """An engine at steady revs: the firing frequency and its harmonics, a half-order rumble from
    uneven cylinders, and a little intake hiss."""
    n = frames(ENGINE_LOOP_SECONDS)
    comps = []
    for h in range(1, 13):
        comps.append((ENGINE_BASE_HZ * h, 1.0 / h ** 1.1, rng.uniform(0.0, TAU)))
    for h in (0.5, 1.5, 2.5):
        comps.append((ENGINE_BASE_HZ * h, 0.25 / h, rng.uniform(0.0, TAU)))
    out = partials(n, comps)
    hiss = band_noise(rng, n, 800.0, 2400.0, 0.012)
    return [a + b for a, b in zip(out, hiss)]


def squeal(rng):
    """Tyre squeal: a high whine wavering in pitch, over rough noise."""
    n = frames(0.5)
    out = [0.0] * n
    for carrier, amp in ((900.0, 1.0), (1800.0, 0.3), (2700.0, 0.12)):
        for i in range(n):
            t = i / RATE
            out[i] += amp * math.sin(TAU * carrier * t + 3.0 * math.sin(TAU * 6.0 * t))
    noise = band_noise(rng, n, 1200.0, 4000.0, 0.02)
    return [a + b for a, b in zip(out, noise)]


# ---- One-shots --------------------------------------------------------------------------------

def envelope(i, n, attack, decay):
    t = i / RATE
    a = min(1.0, t / attack) if attack > 0 else 1.0
    return a * math.exp(-t / decay) * min(1.0, (n - i) / (0.005 * RATE))


def tone(freq, seconds, decay, harmonics=((1, 1.0),), attack=0.004, glide=0.0):
    n = frames(seconds)
    out = []
    phase = 0.0
    for i in range(n):
        f = freq * (1.0 + glide * i / n)
        phase += TAU * f / RATE
        v = sum(a * math.sin(h * phase) for h, a in harmonics)
        out.append(v * envelope(i, n, attack, decay))
    return out


def sequence(notes, gap, **kw):
    out = []
    for freq, seconds in notes:
        out += tone(freq, seconds, **kw)
        out += [0.0] * frames(gap)
    return out


def impact(rng):
    """A crunch: a falling thump under a burst of noise."""
    n = frames(0.45)
    out = []
    phase = 0.0
    low = 0.0
    for i in range(n):
        t = i / RATE
        phase += TAU * (90.0 * math.exp(-t / 0.08) + 40.0) / RATE
        low += 0.25 * (rng.uniform(-1.0, 1.0) - low)
        out.append((0.9 * math.sin(phase) * math.exp(-t / 0.12) + 0.8 * low * math.exp(-t / 0.05))
                   * min(1.0, i / (0.002 * RATE), (n - i) / (0.01 * RATE)))
    return out


def shot(rng):
    """A gunshot: a sharp crack of bright noise over a short low thud, gone in a quarter second."""
    n = frames(0.3)
    out = []
    phase = 0.0
    low = 0.0
    for i in range(n):
        t = i / RATE
        phase += TAU * (150.0 * math.exp(-t / 0.03) + 55.0) / RATE
        white = rng.uniform(-1.0, 1.0)
        low += 0.5 * (white - low)
        crack = (white - low) * math.exp(-t / 0.018)
        body = low * math.exp(-t / 0.06)
        out.append((0.8 * crack + 0.5 * body + 0.6 * math.sin(phase) * math.exp(-t / 0.05))
                   * min(1.0, i / (0.0005 * RATE), (n - i) / (0.01 * RATE)))
    return out


def click(rng):
    n = frames(0.04)
    return [(math.sin(TAU * 2200.0 * i / RATE) + 0.3 * rng.uniform(-1.0, 1.0))
            * math.exp(-i / (0.006 * RATE)) * min(1.0, i / (0.001 * RATE)) for i in range(n)]


BRIGHT = ((1, 1.0), (2, 0.35), (3, 0.15))


# ---- Music ------------------------------------------------------------------------------------

def note_hz(midi):
    return 440.0 * 2.0 ** ((midi - 69) / 12.0)


def render_loop(n, notes):
    """notes: (start sample, midi, seconds, amplitude, harmonics, decay). A note's tail past the end
    of the loop is written on from its start, so the loop has no seam."""
    out = [0.0] * n
    for start, midi, seconds, amp, harm, decay in notes:
        w = TAU * note_hz(midi) / RATE
        length = frames(seconds)
        for i in range(length):
            env = min(1.0, i / (0.01 * RATE)) * math.exp(-i / (decay * RATE))
            env *= min(1.0, (length - i) / (0.02 * RATE))
            v = sum(a * math.sin(h * w * i) for h, a in harm)
            out[(start + i) % n] += amp * env * v
    return out


PAD = ((1, 1.0), (2, 0.2), (3, 0.08))
PLUCK = ((1, 1.0), (2, 0.5), (3, 0.25), (4, 0.12))
BASS = ((1, 1.0), (2, 0.3))


def music(bpm, bars, chords, lead_steps, rng):
    beat = frames(60.0 / bpm)
    n = beat * 4 * bars
    notes = []
    for bar in range(bars):
        root, third, fifth = chords[bar % len(chords)]
        at = bar * 4 * beat
        for m in (root + 12, third + 12, fifth + 12):
            notes.append((at, m, 4 * 60.0 / bpm + 0.5, 0.10, PAD, 1.6))
        for b in range(4):
            notes.append((at + b * beat, root - 12, 60.0 / bpm * 0.9, 0.22, BASS, 0.25))
        for s in range(8):
            if rng.random() < lead_steps:
                m = rng.choice((root, third, fifth, root + 12)) + 24
                notes.append((at + s * beat // 2, m, 0.5, 0.09, PLUCK, 0.15))
        # A soft tick on every beat keeps the time.
        for b in range(4):
            notes.append((at + b * beat, 96, 0.03, 0.02, ((1, 1.0),), 0.01))
    return render_loop(n, notes)


# ---- All of them -------------------------------------------------------------------------------

def make_all(out_dir):
    os.makedirs(out_dir, exist_ok=True)

    def put(name, samples):
        write_wav(os.path.join(out_dir, name + '.wav'), samples)

    put('engine', engine(random.Random(11)))
    put('squeal', squeal(random.Random(12)))
    put('impact', impact(random.Random(13)))
    put('click', click(random.Random(14)))
    put('shot', shot(random.Random(15)))
    put('beep', tone(880.0, 0.18, 0.08, BRIGHT))
    put('beep_go', tone(1320.0, 0.45, 0.2, BRIGHT))
    put('coin', sequence([(1318.5, 0.07), (1975.5, 0.14)], 0.0, decay=0.06, harmonics=BRIGHT))
    put('gem', sequence([(1046.5, 0.06), (1568.0, 0.06), (2093.0, 0.16)], 0.0, decay=0.07,
                        harmonics=BRIGHT))
    put('health', tone(523.3, 0.35, 0.15, BRIGHT, attack=0.02, glide=0.5))
    put('objective', sequence([(784.0, 0.1), (1046.5, 0.2)], 0.02, decay=0.1, harmonics=BRIGHT))
    put('win', sequence([(523.3, 0.14), (659.3, 0.14), (784.0, 0.14), (1046.5, 0.4)], 0.01,
                        decay=0.15, harmonics=BRIGHT))
    put('lose', sequence([(392.0, 0.2), (370.0, 0.2), (349.2, 0.5)], 0.02, decay=0.25,
                         harmonics=BRIGHT))
    # Menu: calm, C major - A minor - F - G; gameplay: quicker, A minor - F - C - G.
    put('music_menu', music(100, 8, [(60, 64, 67), (57, 60, 64), (53, 57, 60), (55, 59, 62)], 0.3,
                            random.Random(21)))
    put('music_game', music(128, 8, [(57, 60, 64), (53, 57, 60), (60, 64, 67), (55, 59, 62)], 0.6,
                            random.Random(22)))


def engine_sweep(path, seconds=4.0, low=0.6, high=2.0):
    """The engine loop resampled at a pitch rising linearly from `low` to `high`, as the game plays
    it while the revs climb. Returns the pitch at each sample."""
    loop = engine(random.Random(11))
    n = frames(seconds)
    out, pitches = [], []
    at = 0.0
    for i in range(n):
        p = low + (high - low) * i / n
        j = int(at)
        frac = at - j
        a, b = loop[j % len(loop)], loop[(j + 1) % len(loop)]
        out.append(a + (b - a) * frac)
        pitches.append(p)
        at += p
    write_wav(path, out)
    return pitches


if __name__ == '__main__':
    if len(sys.argv) == 3 and sys.argv[1] == '--engine-sweep':
        engine_sweep(sys.argv[2])
    elif len(sys.argv) == 2 and not sys.argv[1].startswith('-'):
        make_all(sys.argv[1])
    else:
        sys.exit(__doc__)
