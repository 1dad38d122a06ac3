#!/usr/bin/env python3
"""Sets the tone stage's benchmarks (bench/ToneEffectsBench.cpp, bench/SaturatorBench.cpp) beside
outside peers on the same kind of work, as ratios of the time per 512-sample stereo block at 48 kHz
(below 1: ours is faster).

- The impulse-response loader with 0.1, 1 and 5 s responses beside ffmpeg's afir filter on one
  thread (Debian package ffmpeg), with partitions from 256 samples (ours runs a 256-sample head
  without latency) and with its default partitions.
- The multiband saturator at its defaults (4x oversampling) beside ffmpeg's asoftclip (tanh, 4x).
- The parametric EQ with 32 peak bands beside a 32-band parametric equaliser plug-in run by
  lv2apply (Debian packages lsp-plugins-lv2 and lilv-utils), 32 bell filters of the cookbook form.

A peer's time per block is its run over 60 s of noise less a run that only reads and writes the
same files (ffmpeg's anull; the plug-in with every filter off), divided by the blocks in 60 s.
Build first (scripts/build.sh). Prints one line per comparison.
"""
import json
import math
import os
import random
import shutil
import struct
import subprocess
import sys
import tempfile
import time

RATE = 48000
SECONDS = 60
BLOCKS = SECONDS * RATE / 512
ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BENCH = os.path.join(ROOT, "build", "bench", "tormivex2_bench")
EQ_PLUGIN = "http://lsp-plug.in/plugins/lv2/para_equalizer_x32_stereo"


def write_float_wav(path, channels, frames):
    """frames: list of per-frame tuples; 32-bit float WAV."""
    data = b"".join(struct.pack("<%df" % channels, *f) for f in frames)
    with open(path, "wb") as out:
        out.write(b"RIFF" + struct.pack("<I", 36 + len(data)) + b"WAVE")
        out.write(b"fmt " + struct.pack("<IHHIIHH", 16, 3, channels, RATE, RATE * 4 * channels, 4 * channels, 32))
        out.write(b"data" + struct.pack("<I", len(data)) + data)


def best_time(command, runs=3):
    best = None
    for _ in range(runs):
        start = time.perf_counter()
        subprocess.run(command, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        elapsed = time.perf_counter() - start
        best = elapsed if best is None else min(best, elapsed)
    return best


def ours(filter_regex):
    out = subprocess.run([BENCH, "--benchmark_filter=" + filter_regex, "--benchmark_format=json",
                          "--benchmark_min_time=0.5"], check=True, capture_output=True, text=True).stdout
    return {b["name"]: b["real_time"] * {"ns": 1e-9, "us": 1e-6, "ms": 1e-3}[b["time_unit"]]
            for b in json.loads(out)["benchmarks"]}


def main():
    if shutil.which("ffmpeg") is None:
        sys.exit("ffmpeg is missing (apt-get install ffmpeg)")
    work = tempfile.mkdtemp()
    try:
        rng = random.Random(3)
        signal = os.path.join(work, "in.wav")
        write_float_wav(signal, 2, ((rng.uniform(-0.5, 0.5), rng.uniform(-0.5, 0.5)) for _ in range(SECONDS * RATE)))

        mine = ours("IrLoader|ParametricEq32PeakBands|SaturatorDefault$")
        null = ["ffmpeg", "-v", "error", "-filter_threads", "1", "-threads", "1", "-i", signal]
        for ms in (100, 1000, 5000):
            ir = os.path.join(work, "ir%d.wav" % ms)
            n = RATE * ms // 1000
            write_float_wav(ir, 2, ((rng.gauss(0, 0.3) * math.exp(-6.9 * i / n), rng.gauss(0, 0.3) * math.exp(-6.9 * i / n))
                                    for i in range(n)))
            base = best_time(null + ["-i", ir, "-filter_complex", "[0:a]anull[o]", "-map", "[o]", "-f", "null", "-"])
            for label, partitions in (("partitions 256..8192", "minp=256:maxp=8192"), ("default partitions", "")):
                options = "dry=0:wet=1:precision=float" + (":" + partitions if partitions else "")
                peer = best_time(null + ["-i", ir, "-filter_complex", "[0:a][1:a]afir=%s[o]" % options,
                                         "-map", "[o]", "-f", "null", "-"])
                per_block = max(peer - base, 1e-9) / BLOCKS
                own = mine["IrLoader/%d/512" % ms]
                print("IR loader %5d ms vs ffmpeg afir (%s): ours %.1f us, peer %.1f us per block, ratio %.2f"
                      % (ms, label, own * 1e6, per_block * 1e6, own / per_block))

        base = best_time(null + ["-af", "anull", "-f", "null", "-"])
        peer = best_time(null + ["-af", "asoftclip=type=tanh:oversample=4", "-f", "null", "-"])
        per_block = max(peer - base, 1e-9) / BLOCKS
        own = mine["SaturatorDefault"]
        print("multiband saturator at its default 4x vs ffmpeg asoftclip (tanh, 4x): ours %.1f us, peer %.1f us per block,"
              " ratio %.2f" % (own * 1e6, per_block * 1e6, own / per_block))

        if shutil.which("lv2apply") is None:
            print("parametric EQ: lv2apply is missing (apt-get install lsp-plugins-lv2 lilv-utils)")
            return
        out = os.path.join(work, "out.wav")
        bands = []
        for b in range(32):
            bands += ["-c", "ft_%d" % b, "1", "-c", "fm_%d" % b, "6", "-c", "f_%d" % b, "%g" % (40.0 * 1.2 ** b),
                      "-c", "g_%d" % b, "%g" % (2.0 if b % 2 == 0 else 0.5), "-c", "q_%d" % b, "0.5"]
        plugin = ["lv2apply", "-i", signal, "-o", out]
        base = best_time(plugin + [EQ_PLUGIN])
        peer = best_time(plugin + bands + [EQ_PLUGIN])
        per_block = max(peer - base, 1e-9) / BLOCKS
        own = mine["ParametricEq32PeakBands"]
        print("parametric EQ, 32 peak bands vs the plug-in's 32 bell filters: ours %.1f us, peer %.1f us per block, ratio %.2f"
              % (own * 1e6, per_block * 1e6, own / per_block))
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
