#!/usr/bin/env python3
"""Synthesises the game's sounds into content/Sounds: knocks of wood and stone as sums of
decaying modes, cracks as band-passed noise, short tones for the screens, and a calm music
loop. Pure Python (the standard wave module), no random source but its own, so every run
writes the same bytes.

    python3 scripts/sound_content.py content/Sounds

Every effect is 16-bit mono at 48000 Hz, the mixer's rate; the music loop is 22050 Hz, which
is plenty for soft sine pads and keeps the file small. Each effect starts at full loudness in
its first few milliseconds: the game's audio test finds a sound by its onset in the frame
that started it.
"""
import math
import os
import struct
import sys
import wave

RATE = 48000
MUSIC_RATE = 22050


class Noise:
    """xorshift32: the same white noise on every machine and every Python."""

    def __init__(self, seed):
        self.state = seed & 0xFFFFFFFF or 1

    def next(self):
        x = self.state
        x ^= (x << 13) & 0xFFFFFFFF
        x ^= x >> 17
        x ^= (x << 5) & 0xFFFFFFFF
        self.state = x
        return x / 2147483648.0 - 1.0


def write_wav(path, samples, rate=RATE, peak=0.89):
    """Normalises to `peak` of full scale and writes 16-bit mono."""
    top = max(1e-9, max(abs(s) for s in samples))
    scale = peak * 32767 / top
    frames = b"".join(struct.pack("<h", max(-32768, min(32767, round(s * scale)))) for s in samples)
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(frames)


def attack(i, samples=48):
    """A 1 ms rise: a click-free start that is still an onset."""
    return min(1.0, i / samples)


def modes(seconds, partials, seed=1, noise_burst=0.0):
    """A knock: decaying sine modes (frequency Hz, amplitude, decay time constant s) and a
    short burst of noise for the strike."""
    n = int(seconds * RATE)
    rnd = Noise(seed)
    out = []
    for i in range(n):
        t = i / RATE
        v = 0.0
        for f, a, tau in partials:
            v += a * math.exp(-t / tau) * math.sin(2 * math.pi * f * t)
        if noise_burst:
            v += noise_burst * rnd.next() * math.exp(-t / 0.004)
        out.append(v * attack(i))
    return fade_out(out, 0.02)


def fade_out(samples, seconds, rate=RATE):
    n = min(len(samples), int(seconds * rate))
    for k in range(n):
        samples[len(samples) - n + k] *= 1 - (k + 1) / n
    return samples


class Biquad:
    """A band-pass (constant skirt gain) of the audio cookbook."""

    def __init__(self, centre, q, rate=RATE):
        w = 2 * math.pi * centre / rate
        alpha = math.sin(w) / (2 * q)
        a0 = 1 + alpha
        self.b = (alpha / a0, 0.0, -alpha / a0)
        self.a = (-2 * math.cos(w) / a0, (1 - alpha) / a0)
        self.x1 = self.x2 = self.y1 = self.y2 = 0.0

    def __call__(self, x):
        y = self.b[0] * x + self.b[1] * self.x1 + self.b[2] * self.x2 - self.a[0] * self.y1 - self.a[1] * self.y2
        self.x2, self.x1 = self.x1, x
        self.y2, self.y1 = self.y1, y
        return y


def crack(seconds, seed, grains):
    """A break: band-passed noise that decays, with a few later snaps (grains) of its own."""
    n = int(seconds * RATE)
    rnd = Noise(seed)
    low, high = Biquad(1800, 0.9), Biquad(4200, 1.2)
    out = []
    for i in range(n):
        t = i / RATE
        env = math.exp(-t / 0.07)
        for start, level in grains:
            if t >= start:
                env += level * math.exp(-(t - start) / 0.02)
        x = rnd.next() * env
        out.append((low(x) + 0.7 * high(x)) * attack(i, 24))
    return fade_out(out, 0.03)


def tones(notes, rate=RATE, harmonics=((1, 1.0), (2, 0.25), (3, 0.08))):
    """Notes (start s, frequency Hz, length s, level) of a soft bell-like tone, summed."""
    end = max(s + d for s, _, d, _ in notes) + 0.05
    out = [0.0] * int(end * rate)
    for start, f, length, level in notes:
        first = int(start * rate)
        for k in range(int((length + 0.05) * rate)):
            t = k / rate
            env = min(1.0, k / (0.002 * rate)) * math.exp(-t / (length * 0.45))
            v = sum(a * math.sin(2 * math.pi * f * h * t) for h, a in harmonics)
            if first + k < len(out):
                out[first + k] += level * env * v
    return fade_out(out, 0.02, rate)


def music_loop():
    """Four soft chords, two seconds and a half each; the loop's end meets its start."""
    chords = [(220.0, 261.63, 329.63), (174.61, 220.0, 261.63), (196.0, 246.94, 293.66), (164.81, 207.65, 246.94)]
    bar = 2.5
    n = int(bar * len(chords) * MUSIC_RATE)
    out = [0.0] * n
    for c, chord in enumerate(chords):
        first = int(c * bar * MUSIC_RATE)
        length = int(bar * MUSIC_RATE)
        for k in range(length):
            t = k / MUSIC_RATE
            # A slow swell in and out of each bar: bars meet at silence, so the loop is seamless.
            env = math.sin(math.pi * k / length) ** 2
            v = 0.0
            for f in chord:
                v += math.sin(2 * math.pi * f * t) + 0.15 * math.sin(2 * math.pi * 2 * f * t + 0.3)
            out[first + k] += env * v
    return out


def main(folder):
    os.makedirs(folder, exist_ok=True)
    sounds = {
        # A piece lifted: a soft rising pair; put down: the pair falling.
        "Pick": tones([(0.0, 660.0, 0.06, 0.8), (0.04, 880.0, 0.08, 1.0)]),
        "Place": tones([(0.0, 740.0, 0.06, 1.0), (0.04, 554.37, 0.09, 0.8)]),
        # Wood: low, quickly damped modes; stone: higher, brighter and longer ringing.
        "Knock_Wood": modes(0.35, [(410, 1.0, 0.045), (1130, 0.45, 0.025), (2280, 0.2, 0.012)], seed=3,
                            noise_burst=0.35),
        "Knock_Stone": modes(0.45, [(980, 0.8, 0.06), (2460, 0.55, 0.04), (4100, 0.3, 0.02), (620, 0.4, 0.08)],
                             seed=5, noise_burst=0.5),
        # Breaks: a small one for few fragments, a big one with more snaps for many.
        "Crack_Small": crack(0.35, 7, [(0.05, 0.5), (0.11, 0.3)]),
        "Crack_Big": crack(0.7, 11, [(0.04, 0.8), (0.09, 0.6), (0.16, 0.5), (0.27, 0.35), (0.38, 0.2)]),
        # The gauge crossing the pass mark, and the finish button pressed.
        "Gauge_Pass": tones([(0.0, 987.77, 0.12, 0.8), (0.07, 1318.51, 0.18, 1.0)]),
        "Finish": tones([(0.0, 392.0, 0.25, 1.0), (0.0, 587.33, 0.25, 0.6)]),
        # The verdicts: a rising major arpeggio, a falling minor one.
        "Success": tones([(0.0, 523.25, 0.2, 0.9), (0.12, 659.25, 0.2, 0.9), (0.24, 783.99, 0.2, 0.9),
                          (0.36, 1046.5, 0.5, 1.0)]),
        "Defeat": tones([(0.0, 392.0, 0.25, 1.0), (0.18, 311.13, 0.25, 0.9), (0.36, 261.63, 0.6, 0.9)]),
        # A star filling.
        "Star": tones([(0.0, 1567.98, 0.15, 1.0), (0.05, 2349.32, 0.2, 0.6)]),
        # A button pressed.
        "Tap": tones([(0.0, 1200.0, 0.035, 1.0)], harmonics=((1, 1.0), (2, 0.1))),
    }
    for name, samples in sounds.items():
        write_wav(os.path.join(folder, name + ".wav"), samples)
    write_wav(os.path.join(folder, "Music_Calm.wav"), music_loop(), MUSIC_RATE, peak=0.35)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "content", "Sounds"))
