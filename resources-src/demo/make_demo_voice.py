#!/usr/bin/env python3
"""Writes examples/demo-voice.wav: four seconds of a synthetic sung vowel line.

A glottal pulse train with vibrato and a little breath noise goes through three formant
resonators that glide between the vowels a, e, i, o and u; 48 kHz, mono, 16-bit.
Only the standard library is used, so the file can be made again anywhere.
"""
import math
import random
import struct
import sys
import wave

RATE = 48000
SECONDS = 4.0

# (F1, F2, F3) in Hz and bandwidths, roughly those of a male singer.
VOWELS = [(730, 1090, 2440), (530, 1840, 2480), (270, 2290, 3010), (570, 840, 2410), (300, 870, 2240)]
BANDWIDTHS = (80.0, 90.0, 120.0)
# Notes of the line (Hz) with their start times in seconds.
NOTES = [(0.0, 130.81), (0.8, 146.83), (1.6, 164.81), (2.4, 146.83), (3.2, 130.81)]


class Resonator:
    """Two-pole resonator whose centre frequency may change every sample."""

    def __init__(self):
        self.y1 = 0.0
        self.y2 = 0.0

    def process(self, x, frequency, bandwidth):
        r = math.exp(-math.pi * bandwidth / RATE)
        a1 = 2.0 * r * math.cos(2.0 * math.pi * frequency / RATE)
        a2 = -r * r
        gain = 1.0 - r
        y = gain * x + a1 * self.y1 + a2 * self.y2
        self.y2 = self.y1
        self.y1 = y
        return y


def note_at(t):
    frequency = NOTES[0][1]
    for start, f in NOTES:
        if t >= start:
            frequency = f
    return frequency


def formants_at(t):
    position = t / SECONDS * (len(VOWELS) - 1)
    i = min(int(position), len(VOWELS) - 2)
    frac = position - i
    frac = frac * frac * (3.0 - 2.0 * frac)
    return [a + (b - a) * frac for a, b in zip(VOWELS[i], VOWELS[i + 1])]


def main(path):
    random.seed(7)
    resonators = [Resonator() for _ in range(3)]
    phase = 0.0
    glide = NOTES[0][1]
    samples = []
    total = int(RATE * SECONDS)
    for n in range(total):
        t = n / RATE
        glide += (note_at(t) - glide) * 0.002  # portamento between notes
        vibrato = 1.0 + 0.012 * math.sin(2.0 * math.pi * 5.5 * t) * min(1.0, t * 2.0)
        phase += glide * vibrato / RATE
        phase -= math.floor(phase)
        # Rosenberg-like glottal pulse: open phase 60 %, closed phase 40 %.
        if phase < 0.4:
            pulse = 0.5 * (1.0 - math.cos(math.pi * phase / 0.4))
        elif phase < 0.6:
            pulse = math.cos(0.5 * math.pi * (phase - 0.4) / 0.2)
        else:
            pulse = 0.0
        source = pulse - 0.35 + 0.03 * random.uniform(-1.0, 1.0)
        voice = 0.0
        for resonator, frequency, bandwidth, weight in zip(resonators, formants_at(t), BANDWIDTHS, (1.0, 0.6, 0.3)):
            voice += weight * resonator.process(source, frequency, bandwidth)
        envelope = min(1.0, t / 0.08) * min(1.0, (SECONDS - t) / 0.3)
        samples.append(voice * envelope)

    peak = max(abs(s) for s in samples) or 1.0
    scale = 0.5 / peak  # about -6 dBFS
    with wave.open(path, "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(b"".join(struct.pack("<h", int(round(s * scale * 32767))) for s in samples))


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "examples/demo-voice.wav")
