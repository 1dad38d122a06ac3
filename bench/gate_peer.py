#!/usr/bin/env python3
"""The noise gate with its denoiser, every band below its limit (bench/DynamicsBench.cpp's
NoiseGateEveryBandActive), beside LSP's stereo gate run by ffmpeg's lv2 filter on one thread
(Debian packages ffmpeg and lsp-plugins-lv2), as the ratio of CPU time per 512-sample stereo block
at 48 kHz. The peer's time is its steady state, measured as bench/tone_peers.py does: a 150 s run
less a 30 s run, less the same difference for a plain copy. Rounds alternate ours and the peer; the
ratio is the median of the rounds' ratios. Build first (scripts/build.sh); --rounds (5).
"""
import argparse
import os
import statistics
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import tone_peers as t  # noqa: E402

GATE = "http://lsp-plug.in/plugins/lv2/gate_stereo"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--rounds", type=int, default=5)
    rounds = parser.parse_args().rounds
    if subprocess.run(["lv2ls"], capture_output=True, text=True).stdout.find(GATE) < 0:
        sys.exit("LSP's gate is missing (apt-get install lsp-plugins-lv2 lilv-utils)")

    def ffmpeg(graph, seconds):
        return t.FFMPEG + ["-filter_complex", t.noise(seconds) + graph, "-map", "[o]", "-f", "null", "-"]

    gate = "[s]lv2=p=%s[o]" % GATE.replace(":", "\\\\:")
    blocks = (t.LONG - t.SHORT) * t.RATE / 512
    ours, peers = [], []
    for _ in range(rounds):
        ours.append(t.ours("NoiseGateEveryBandActive"))
        runs = [t.cpu_seconds(ffmpeg(g, s)) for g in (gate, "[s]anull[o]") for s in (t.LONG, t.SHORT)]
        peers.append(((runs[0] - runs[1]) - (runs[2] - runs[3])) / blocks)
    ratios = [o / p for o, p in zip(ours, peers) if p > 0.0]
    print("noise gate, every band of the denoiser active: ours %.1f us, LSP gate_stereo %.1f us per block,"
          " ratio %.2f (rounds %.2f..%.2f; target 3); load average %s"
          % (statistics.median(ours) * 1e6, statistics.median(peers) * 1e6, statistics.median(ratios),
             min(ratios), max(ratios), " ".join(open("/proc/loadavg").read().split()[:3])))


if __name__ == "__main__":
    main()
