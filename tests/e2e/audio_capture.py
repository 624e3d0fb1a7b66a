"""What SDL's disk audio driver captured: 48 kHz stereo float frames in a raw file, and the
measurements the live tests make of it (note onsets, the pitch of a stretch of sound)."""

import array
import math

RATE = 48000


def read_left(path):
    """The left channel of the captured file, as floats."""
    a = array.array("f")
    with open(path, "rb") as f:
        a.frombytes(f.read())
    return a[0::2]


def onsets(samples, block=64, floor=1e-4):
    """Start times (seconds) of notes: blocks whose energy jumps six-fold above the level
    just before; onsets within 40 blocks of another are one."""
    energy = [sum(x * x for x in samples[i:i + block]) for i in range(0, len(samples) - block, block)]
    found = []
    for i in range(12, len(energy)):
        before = sum(energy[i - 12:i - 4]) / 8
        if energy[i] > floor and energy[i] > 6 * before and (not found or i - found[-1] > 40):
            found.append(i)
    return [i * block / RATE for i in found]


def frequency(samples, start, seconds, low, high):
    """The fundamental (Hz) of the stretch from `start` seconds: the autocorrelation's peak
    between the periods of `high` and `low` Hz, refined by a parabola."""
    x = samples[int(start * RATE):int((start + seconds) * RATE)]
    n = len(x)

    def corr(lag):
        return sum(x[i] * x[i + lag] for i in range(n - lag)) / (n - lag)

    lags = range(int(RATE / high), int(RATE / low) + 1)
    values = {lag: corr(lag) for lag in lags}
    best = max(values, key=values.get)
    a, b, c = corr(best - 1), values[best], corr(best + 1)
    shift = 0.5 * (a - c) / (a - 2 * b + c)
    return RATE / (best + shift)


def cents(f, reference):
    return 1200 * math.log2(f / reference)
