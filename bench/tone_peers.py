#!/usr/bin/env python3
"""Sets the tone stage's benchmarks (bench/ToneEffectsBench.cpp, bench/SaturatorBench.cpp) beside
outside peers on the same kind of work, as ratios of the CPU time per 512-sample stereo block at
48 kHz (below 1: ours is faster).

- The impulse-response loader with 0.1, 1 and 5 s responses beside ffmpeg's afir filter on one
  thread (Debian package ffmpeg), with partitions from 256 samples and with its default
  partitions; ours runs without latency, in calls of 512 and of 64 samples.
- The multiband saturator at its defaults (4x oversampling) beside ffmpeg's asoftclip (tanh, 4x).
- The parametric EQ with 32 peak bands beside a 32-band parametric equaliser plug-in run by
  lv2apply (Debian packages lsp-plugins-lv2 and lilv-utils), 32 bell filters of the cookbook form.

Both sides are timed as CPU time, so that waiting for a busy machine's cores does not count.
A peer's time is its steady state only: a run over 150 s of stereo noise less a run over 30 s,
so that start-up, reading the response and building its partitions cancel, less the same
difference for a run that only makes and drops the same streams (ffmpeg's anull), over the
blocks in between; the plug-in, which sets nothing up, is one 40 s run less one with every
filter off. ffmpeg makes its noise and reads the response
inside its filter graph, so that no input thread runs beside the filter. Ours is the benchmark's
CPU time per block, after the response is taken and any crossfade to it is over. Each round
measures every comparison once, ours and the peer one after the other; the times are medians over
the rounds, the ratio is the median of the rounds' ratios, with their range beside it.

Build first (scripts/build.sh). Prints one line per comparison; --rounds sets the rounds (5),
--only keeps the comparisons whose label contains its text.
"""
import argparse
import json
import math
import os
import random
import resource
import shutil
import statistics
import struct
import subprocess
import sys
import tempfile

RATE = 48000
SHORT, LONG = 30, 150
# lv2apply runs its plug-in one sample at a time and has nothing to set up: one 40 s run each.
PLUGIN_SHORT, PLUGIN_LONG = 0, 40
ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BENCH = os.path.join(ROOT, "build", "bench", "tormivex2_bench")
EQ_PLUGIN = "http://lsp-plug.in/plugins/lv2/para_equalizer_x32_stereo"
# One thread everywhere: -filter_threads covers -af graphs, -filter_complex_threads the others.
FFMPEG = ["ffmpeg", "-v", "error", "-threads", "1", "-filter_threads", "1", "-filter_complex_threads", "1"]


def noise(seconds):
    """A filter-graph source of stereo noise, labelled [s]."""
    return ("anoisesrc=d=%d:r=%d:a=0.5:seed=1[nl];anoisesrc=d=%d:r=%d:a=0.5:seed=2[nr];"
            "[nl][nr]join=inputs=2:channel_layout=stereo[s];" % (seconds, RATE, seconds, RATE))


def write_float_wav(path, channels, samples):
    """samples: interleaved floats; 32-bit float WAV."""
    data = b"".join(struct.pack("<f", x) for x in samples)
    with open(path, "wb") as out:
        out.write(b"RIFF" + struct.pack("<I", 36 + len(data)) + b"WAVE")
        out.write(b"fmt " + struct.pack("<IHHIIHH", 16, 3, channels, RATE, RATE * 4 * channels, 4 * channels, 32))
        out.write(b"data" + struct.pack("<I", len(data)) + data)


def cpu_seconds(command):
    """User and system time of a child run to its end, all its threads."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    return (after.ru_utime + after.ru_stime) - (before.ru_utime + before.ru_stime)


def ours(name):
    """CPU time per iteration of one benchmark, alone in its run."""
    out = subprocess.run([BENCH, "--benchmark_filter=^%s$" % name, "--benchmark_format=json",
                          "--benchmark_min_time=0.5"], check=True, capture_output=True, text=True).stdout
    found = [b for b in json.loads(out)["benchmarks"] if b["name"] == name]
    if not found or found[0].get("error_occurred"):
        sys.exit("benchmark %s did not run" % name)
    return found[0]["cpu_time"] * {"ns": 1e-9, "us": 1e-6, "ms": 1e-3}[found[0]["time_unit"]]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--only", default="")
    arguments = parser.parse_args()
    rounds = arguments.rounds
    if shutil.which("ffmpeg") is None:
        sys.exit("ffmpeg is missing (apt-get install ffmpeg)")
    if not os.access(BENCH, os.X_OK):
        sys.exit("%s is missing: build first" % BENCH)
    work = tempfile.mkdtemp()
    try:
        rng = random.Random(3)
        responses = {}
        for ms in (100, 1000, 5000):
            responses[ms] = os.path.join(work, "ir%d.wav" % ms)
            n = RATE * ms // 1000
            write_float_wav(responses[ms], 2,
                            (rng.gauss(0, 0.3) * math.exp(-6.9 * (i // 2) / n) for i in range(2 * n)))

        def ffmpeg(graph):
            return lambda seconds: FFMPEG + ["-filter_complex", noise(seconds) + graph, "-map", "[o]", "-f", "null", "-"]

        # Each comparison: a label, our benchmark, the peer's command and its base (each giving the
        # command over so many seconds of input), and the two durations.
        comparisons = []
        for ms, ir in responses.items():
            source = "amovie=%s[ir];" % ir

            def afir(options, source=source):
                return ffmpeg(source + "[s][ir]afir=dry=0:wet=1:precision=float%s[o]" % options)

            base = ffmpeg(source + "[ir]anullsink;[s]anull[o]")
            for label, options in (("partitions 256..8192", ":minp=256:maxp=8192"), ("default partitions", "")):
                for call in (512, 64):
                    comparisons.append(("IR loader %5d ms, calls of %3d vs ffmpeg afir (%s)" % (ms, call, label),
                                        "IrLoader/%d/%d" % (ms, call), afir(options), base, (SHORT, LONG)))
        comparisons.append(("multiband saturator at its default 4x vs ffmpeg asoftclip (tanh, 4x)", "SaturatorDefault",
                            ffmpeg("[s]asoftclip=type=tanh:oversample=4[o]"), ffmpeg("[s]anull[o]"), (SHORT, LONG)))

        if shutil.which("lv2apply") is not None:
            # lv2apply reads files: the same noise, made by ffmpeg.
            signals = {}
            for seconds in (PLUGIN_LONG,):
                signals[seconds] = os.path.join(work, "in%d.wav" % seconds)
                subprocess.run(FFMPEG + ["-filter_complex", noise(seconds) + "[s]anull[o]", "-map", "[o]",
                                         "-c:a", "pcm_f32le", signals[seconds]], check=True)
            out = os.path.join(work, "out.wav")
            bands = []
            for b in range(32):
                bands += ["-c", "ft_%d" % b, "1", "-c", "fm_%d" % b, "6", "-c", "f_%d" % b, "%g" % (40.0 * 1.2 ** b),
                          "-c", "g_%d" % b, "%g" % (2.0 if b % 2 == 0 else 0.5), "-c", "q_%d" % b, "0.5"]

            def plugin(controls):
                return lambda seconds: ["lv2apply", "-i", signals[seconds], "-o", out] + controls + [EQ_PLUGIN]

            comparisons.append(("parametric EQ, 32 peak bands vs the plug-in's 32 bell filters",
                                "ParametricEq32PeakBands", plugin(bands), plugin([]), (PLUGIN_SHORT, PLUGIN_LONG)))
        else:
            print("parametric EQ: lv2apply is missing (apt-get install lsp-plugins-lv2 lilv-utils)")

        comparisons = [c for c in comparisons if arguments.only in c[0]]
        # Every round runs each benchmark and each peer command once (a base shared by two
        # comparisons too), in the comparisons' order.
        own_times, run_times = {}, {}
        for _ in range(rounds):
            done = set()
            for _, benchmark, peer, base, durations in comparisons:
                if benchmark not in done:
                    own_times.setdefault(benchmark, []).append(ours(benchmark))
                    done.add(benchmark)
                for run in (base, peer):
                    for seconds in durations:
                        if (run, seconds) not in done:
                            time = cpu_seconds(run(seconds)) if seconds > 0 else 0.0
                            run_times.setdefault((run, seconds), []).append(time)
                            done.add((run, seconds))

        for label, benchmark, peer, base, (short, long) in comparisons:
            blocks = (long - short) * RATE / 512

            def steady(pl, ps, bl, bs):
                return ((pl - ps) - (bl - bs)) / blocks

            runs = [run_times[(peer, long)], run_times[(peer, short)], run_times[(base, long)], run_times[(base, short)]]
            mine = own_times[benchmark]
            per_round = [steady(*times) for times in zip(*runs)]
            # A round's two sides ran close together on the same machine state. A round whose peer
            # came out no dearer than its base was swamped by the machine's noise and is left out.
            ratios = [o / p for o, p in zip(mine, per_round) if p > 0.0]
            if not ratios:
                print("%s: the peer's cost was lost in the noise in every round" % label)
                continue
            dropped = len(per_round) - len(ratios)
            print("%s: ours %.1f us, peer %.1f us per block, ratio %.2f (rounds %.2f..%.2f%s)"
                  % (label, statistics.median(mine) * 1e6, statistics.median(per_round) * 1e6,
                     statistics.median(ratios), min(ratios), max(ratios),
                     "; %d left out" % dropped if dropped else ""))
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
