#!/usr/bin/env python3
"""What the game relies on in the shipped sounds, and that they are what tools/assets makes.

Usage: sounds_check.py ROOT loops|engine|regenerated
loops: each looped clip's last sample runs on into its first as smoothly as its samples run on
inside it (no click at the seam), and each one-shot starts and ends near silence.
engine: the engine loop played at rising pitch (tools/assets/sounds.py --engine-sweep) sounds at
the firing frequency times the pitch, window by window, rising.
regenerated: tools/assets/sounds.py makes the same bytes as the committed content/sounds.
"""
import filecmp
import math
import os
import struct
import subprocess
import sys
import tempfile
import wave

LOOPS = ['engine', 'squeal', 'music_menu', 'music_game']
ONE_SHOTS = ['impact', 'click', 'beep', 'beep_go', 'coin', 'gem', 'health', 'objective', 'win',
             'lose']

failures = []


def fail(msg):
    failures.append(msg)
    print('FAILED: ' + msg, file=sys.stderr)


def read_wav(path):
    with wave.open(path, 'rb') as w:
        if w.getnchannels() != 1 or w.getsampwidth() != 2:
            fail('%s: not 16-bit mono' % path)
            return 0, []
        raw = w.readframes(w.getnframes())
        return w.getframerate(), [v / 32768.0 for v in struct.unpack('<%dh' % (len(raw) // 2), raw)]


def seam_ratio(s):
    """The second difference across the seam over the 99.9th percentile of those inside: a loop
    that joins up is about 1 or below, a cut one far above."""
    inside = sorted(abs(s[i + 1] - 2 * s[i] + s[i - 1]) for i in range(1, len(s) - 1))
    typical = max(inside[int(len(inside) * 0.999)], 1e-6)
    n = len(s)
    seam = max(abs(s[0] - 2 * s[n - 1] + s[n - 2]), abs(s[1] - 2 * s[0] + s[n - 1]))
    return seam / typical


def check_loops(root):
    for name in LOOPS:
        path = os.path.join(root, 'content', 'sounds', name + '.wav')
        _, s = read_wav(path)
        if len(s) < 3:
            fail('%s: empty' % path)
            continue
        ratio = seam_ratio(s)
        print('%s: seam %.2f of the largest steps inside' % (name, ratio))
        if ratio > 1.5:
            fail('%s: the end does not run on into the start (seam %.2f)' % (path, ratio))
    for name in ONE_SHOTS:
        path = os.path.join(root, 'content', 'sounds', name + '.wav')
        _, s = read_wav(path)
        if not s:
            fail('%s: empty' % path)
        elif abs(s[0]) > 0.02 or abs(s[-1]) > 0.02:
            fail('%s: starts or ends with a click (%.3f, %.3f)' % (path, s[0], s[-1]))


def magnitude(s, rate, freq):
    """Goertzel: the strength of one frequency in s."""
    c = 2.0 * math.cos(2.0 * math.pi * freq / rate)
    a = b = 0.0
    for v in s:
        a, b = v + c * a - b, a
    return math.sqrt(max(0.0, a * a + b * b - c * a * b)) / len(s)


def check_engine(root):
    sys.path.insert(0, os.path.join(root, 'tools', 'assets'))
    import sounds
    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, 'sweep.wav')
        pitches = sounds.engine_sweep(path)
        rate, s = read_wav(path)
    window = rate // 4
    last = 0.0
    for start in range(0, len(s) - window + 1, window):
        expected = sounds.ENGINE_BASE_HZ * sum(pitches[start:start + window]) / window
        # Every 1 Hz from the half order to past the second harmonic: the loudest must be the
        # firing frequency.
        low, high = int(expected * 0.4), int(expected * 2.3)
        chunk = s[start:start + window]
        strength, found = max((magnitude(chunk, rate, f), f) for f in range(low, high + 1))
        print('%.2f s: %d Hz, expected %.1f Hz' % (start / rate, found, expected))
        if abs(found - expected) > max(2.0, expected * 0.04):
            fail('engine at %.2f s sounds at %d Hz, expected %.1f Hz' % (start / rate, found,
                                                                         expected))
        if found < last:
            fail('engine pitch fell at %.2f s: %d Hz after %d Hz' % (start / rate, found, last))
        last = found


def check_regenerated(root):
    shipped = os.path.join(root, 'content', 'sounds')
    with tempfile.TemporaryDirectory() as tmp:
        subprocess.run([sys.executable, os.path.join(root, 'tools', 'assets', 'sounds.py'), tmp],
                       check=True, env=dict(os.environ, PYTHONDONTWRITEBYTECODE='1'))
        made = sorted(os.listdir(tmp))
        have = sorted(f for f in os.listdir(shipped) if f.endswith('.wav'))
        if made != have:
            fail('content/sounds holds %s, tools/assets makes %s' % (have, made))
        for name in made:
            if name in have and not filecmp.cmp(os.path.join(tmp, name),
                                                os.path.join(shipped, name), shallow=False):
                fail('content/sounds/%s differs from what tools/assets makes' % name)


def main():
    root, mode = sys.argv[1], sys.argv[2]
    {'loops': check_loops, 'engine': check_engine, 'regenerated': check_regenerated}[mode](root)
    if failures:
        sys.exit(1)
    print('ok')


if __name__ == '__main__':
    main()
