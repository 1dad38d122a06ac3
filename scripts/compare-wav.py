#!/usr/bin/env python3
"""Compares two 32-bit float WAV files sample by sample: exits 1 when they differ beyond a tolerance."""
import struct
import sys


def read_float_wav(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:4] != b"RIFF" or data[8:12] != b"WAVE":
        raise SystemExit(f"{path}: not a WAV file")
    pos, fmt, samples = 12, None, None
    while pos + 8 <= len(data):
        chunk, size = data[pos:pos + 4], struct.unpack_from("<I", data, pos + 4)[0]
        body = data[pos + 8:pos + 8 + size]
        if chunk == b"fmt ":
            fmt = struct.unpack_from("<HHIIHH", body)
        elif chunk == b"data":
            samples = body
        pos += 8 + size + (size & 1)
    if fmt is None or samples is None:
        raise SystemExit(f"{path}: no format or data")
    tag, channels, rate, _, _, bits = fmt
    if bits != 32 or tag not in (3, 0xFFFE):
        raise SystemExit(f"{path}: not 32-bit float")
    return channels, rate, struct.unpack(f"<{len(samples) // 4}f", samples)


def main():
    if len(sys.argv) < 3:
        raise SystemExit("usage: compare-wav.py a.wav b.wav [tolerance]")
    tolerance = float(sys.argv[3]) if len(sys.argv) > 3 else 1e-4
    a, b = read_float_wav(sys.argv[1]), read_float_wav(sys.argv[2])
    if a[:2] != b[:2] or len(a[2]) != len(b[2]):
        print(f"layouts differ: {a[:2]} {len(a[2])} samples, {b[:2]} {len(b[2])} samples")
        return 1
    peak = max((abs(x) for x in a[2]), default=0.0)
    worst = max((abs(x - y) for x, y in zip(a[2], b[2])), default=0.0)
    print(f"{len(a[2])} samples, peak {peak:.6f}, largest difference {worst:.3g}")
    return 0 if worst <= tolerance and peak > 0 else 1


if __name__ == "__main__":
    sys.exit(main())
