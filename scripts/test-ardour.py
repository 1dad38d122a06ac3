#!/usr/bin/env python3
"""Hosts the built VST3 bundle in Ardour 7's headless session tool (dummy audio backend): a fresh
session with a stereo track, the plug-in on it and a few parameters set, saved, closed and reopened,
then the track rendered through the plug-in. Fails unless the host reports the plug-in's latency,
every parameter value survives the reopen, and the render equals the command line's render of the
same input and settings. Works in build/ardour-host (its own HOME and configuration), on a virtual
display of its own (scripts/private-display.sh): JUCE's X11 code connects to ":0.0" when it finds
no DISPLAY, which would reach whatever server holds that display.

usage: test-ardour.py [INPUT.wav]   (examples/demo-voice.wav by default)
"""
import glob
import json
import os
import shutil
import struct
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BUNDLE = os.path.join(ROOT, "build/tormivex2_artefacts/Release/VST3/tormivex2.vst3")
PROGRAM = os.path.join(ROOT, "build/tormivex2_artefacts/Release/Standalone/tormivex2")
WORK = os.path.join(ROOT, "build/ardour-host")
ARDOUR_LIB = os.environ.get("TORMIVEX2_ARDOUR_LIB", "/usr/lib/ardour7")
BLOCK = 512
TAIL_SECONDS = 2
TOOL_SECONDS = 180

# Settings a listener hears, one of each kind of parameter; pitch correction changes the latency
# after the plug-in is on the track. Every range here is linear, so a value's normalised form is
# (value - min) / (max - min); the render comparison fails if one were not.
SETTINGS = [
    ("inputGain", "-3"),
    ("atuneEnabled", "on"),
    ("dblEnabled", "on"),
    ("dblStyle", "Loose"),
    ("reverbEnabled", "on"),
    ("reverbMix", "0.4"),
    ("delayRightSamples", "37"),
]

# The program's own renders of one input at different block sizes differ by up to about 3e-8
# (float rounding where the block boundaries fall); the host adds only unity gains. A lost setting,
# a fade, a sample of offset or a missing tail makes differences of 1e-3 and more.
TOLERANCE = 1e-6


class Failure(Exception):
    pass


def read_wav(path):
    """-> (rate, channels as lists of floats) for 16/24/32-bit integer or 32-bit float WAV."""
    try:
        with open(path, "rb") as f:
            data = f.read()
    except OSError as e:
        raise Failure(f"cannot read {path}: {e.strerror}")
    if data[:4] != b"RIFF" or data[8:12] != b"WAVE":
        raise Failure(f"{path}: not a RIFF WAV file")
    pos, fmt, body = 12, None, None
    while pos + 8 <= len(data):
        chunk, size = data[pos:pos + 4], struct.unpack_from("<I", data, pos + 4)[0]
        if chunk == b"fmt ":
            fmt = struct.unpack_from("<HHIIHH", data, pos + 8)
            if fmt[0] == 0xFFFE and size >= 40:
                fmt = (struct.unpack_from("<H", data, pos + 8 + 24)[0],) + fmt[1:]
        elif chunk == b"data":
            body = data[pos + 8:pos + 8 + size]
        pos += 8 + size + (size & 1)
    if fmt is None or body is None:
        raise Failure(f"{path}: no format or data chunk")
    tag, channels, rate, _, _, bits = fmt
    if channels < 1:
        raise Failure(f"{path}: no channels")
    if tag == 3 and bits == 32:
        values = struct.unpack(f"<{len(body) // 4}f", body[:len(body) // 4 * 4])
    elif tag == 1 and bits == 16:
        values = [v / 32768.0 for v in struct.unpack(f"<{len(body) // 2}h", body[:len(body) // 2 * 2])]
    elif tag == 1 and bits == 24:
        values = [int.from_bytes(body[i:i + 3], "little", signed=True) / 8388608.0
                  for i in range(0, len(body) - 2, 3)]
    elif tag == 1 and bits == 32:
        values = [v / 2147483648.0 for v in struct.unpack(f"<{len(body) // 4}i", body[:len(body) // 4 * 4])]
    else:
        raise Failure(f"{path}: format {tag} with {bits} bits is not read here")
    frames = len(values) // channels
    return rate, [list(values[c:frames * channels:channels]) for c in range(channels)]


def write_float_wav(path, rate, channels):
    frames = len(channels[0])
    interleaved = [channels[c][i] for i in range(frames) for c in range(len(channels))]
    body = struct.pack(f"<{len(interleaved)}f", *interleaved)
    n = len(channels)
    header = b"RIFF" + struct.pack("<I", 36 + len(body)) + b"WAVE"
    header += b"fmt " + struct.pack("<IHHIIHH", 16, 3, n, rate, rate * 4 * n, 4 * n, 32)
    header += b"data" + struct.pack("<I", len(body))
    with open(path, "wb") as f:
        f.write(header + body)


def lua_literal(value):
    if isinstance(value, bool):
        return "true" if value else "false"
    if isinstance(value, (int, float)):
        return repr(value)
    if isinstance(value, str):
        return '"' + "".join(chr(b) if chr(b).isalnum() and b < 128 or chr(b) in " ./_-%:+=," else f"\\{b}"
                             for b in value.encode()) + '"'
    if isinstance(value, list):
        return "{ " + ", ".join(lua_literal(v) for v in value) + " }"
    return "{ " + ", ".join(f"{k} = {lua_literal(v)}" for k, v in value.items()) + " }"


def run(what, command, env, log):
    try:
        with open(log, "w") as out:
            status = subprocess.run(command, env=env, stdin=subprocess.DEVNULL, stdout=out,
                                    stderr=subprocess.STDOUT, timeout=TOOL_SECONDS).returncode
    except subprocess.TimeoutExpired:
        raise Failure(f"{what} did not end within {TOOL_SECONDS} s (log: {log})")
    if status != 0:
        with open(log, errors="replace") as f:
            lines = [line for line in f.read().splitlines() if "Ignored automation data" not in line]
        tail = "\n".join("    " + line for line in lines[-12:])
        raise Failure(f"{what} ended with status {status} (log: {log}):\n{tail}")


def read_result(path):
    if not os.path.exists(path):
        raise Failure(f"the session script wrote no result ({path})")
    with open(path) as f:
        return dict(line.rstrip("\n").split("\t", 1) for line in f if "\t" in line)


def read_parameters(path):
    with open(path) as f:
        rows = [line.rstrip("\n").split("\t") for line in f]
    return [(int(port), label, float(value)) for port, label, value in rows]


def program(*args):
    done = subprocess.run([PROGRAM, "--cli", *args], stdin=subprocess.DEVNULL, capture_output=True, text=True,
                          timeout=TOOL_SECONDS)
    if done.returncode != 0:
        raise Failure(f"tormivex2 --cli {' '.join(args)} failed: {done.stderr.strip()}")
    return done.stdout


def session_file(session_dir, name):
    found = glob.glob(os.path.join(glob.escape(session_dir), "interchange", "*", "audiofiles", glob.escape(name)))
    if len(found) != 1:
        raise Failure(f"the session holds {len(found)} files named {name}")
    return found[0]


def main():
    source = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "examples/demo-voice.wav"))
    session_tool = shutil.which("ardour7-lua")
    scanner = os.path.join(ARDOUR_LIB, "ardour-vst3-scanner")
    if session_tool is None or not os.access(scanner, os.X_OK):
        raise Failure("Ardour 7's session tool (ardour7-lua) or VST3 scanner is missing: "
                      "install Debian's ardour package (sh scripts/deps.sh)")
    for path in (BUNDLE, PROGRAM):
        if not os.path.exists(path):
            raise Failure(f"{path} is missing: build first (sh scripts/build.sh)")

    shutil.rmtree(WORK, ignore_errors=True)
    home = os.path.join(WORK, "home")
    os.makedirs(os.path.join(home, ".vst3"))
    bundle = os.path.join(home, ".vst3", "tormivex2.vst3")
    os.symlink(BUNDLE, bundle)
    env = {k: v for k, v in os.environ.items() if k != "WAYLAND_DISPLAY"}
    env.update(HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"), XDG_CACHE_HOME=os.path.join(home, ".cache"),
               XDG_DATA_HOME=os.path.join(home, ".local/share"), XDG_RUNTIME_DIR=os.path.join(WORK, "runtime"))
    os.makedirs(env["XDG_RUNTIME_DIR"], mode=0o700)

    # The session tool reads the plug-in cache only; the scanner writes the bundle's entry.
    scan_env = dict(env, LD_LIBRARY_PATH=ARDOUR_LIB)
    run("the VST3 scan", [scanner, "-f", bundle], scan_env, os.path.join(WORK, "scan.log"))
    caches = glob.glob(os.path.join(env["XDG_CACHE_HOME"], "ardour7", "vst", "*.v3i"))
    uid, module = None, None
    for cache in caches:
        with open(cache) as f:
            text = f.read()
        if f'bundle="{bundle}"' in text and 'uid="' in text:
            uid = text.split('uid="', 1)[1].split('"', 1)[0]
            module = text.split('module="', 1)[1].split('"', 1)[0]
    if uid is None:
        raise Failure(f"the VST3 scan found no plug-in in {bundle} (log: {os.path.join(WORK, 'scan.log')})")

    rate, channels = read_wav(source)
    stereo = [channels[0], channels[min(1, len(channels) - 1)]]  # as the command line feeds its inputs
    input_length = len(stereo[0])
    if input_length == 0:
        raise Failure(f"{source} holds no audio")

    sets = [a for name, value in SETTINGS for a in ("--set", f"{name}={value}")]
    facts = {p["id"]: p for p in json.loads(program("params", "--json", *sets))}
    settings = []
    for name, _ in SETTINGS:
        if name not in facts:
            raise Failure(f"the program has no parameter {name}")
        p = facts[name]
        settings.append({"label": p["name"], "value": (p["value"] - p["min"]) / (p["max"] - p["min"])})
    reference = os.path.join(WORK, "cli.wav")
    report = json.loads(program("render", "--json", "--in", source, "--out", reference, "--bits", "32",
                                "--block", str(BLOCK), "--tail", str(TAIL_SECONDS), *sets))
    latency = int(report["latencySamples"])
    reference_rate, reference_audio = read_wav(reference)
    render_length = len(reference_audio[0])

    session_dir = os.path.join(WORK, "session")
    config = {
        "common": os.path.join(ROOT, "scripts/ardour/common.lua"), "session_dir": session_dir, "session_name": "host",
        "rate": rate, "block": BLOCK, "uid": uid, "module": module, "settings": settings, "latency": latency,
        "input_length": input_length, "render_length": render_length,
        "before": os.path.join(WORK, "parameters-saved.txt"), "after": os.path.join(WORK, "parameters-reopened.txt"),
    }

    def session(step):
        config["result"] = os.path.join(WORK, f"{step}.result")
        config_file = os.path.join(WORK, f"{step}.config.lua")
        with open(config_file, "w") as f:
            f.write(f"config = {lua_literal(config)}\n")
        run(f"Ardour's session tool ({step})", [session_tool, os.path.join(ROOT, f"scripts/ardour/{step}.lua"),
                                                config_file], env, os.path.join(WORK, f"{step}.log"))
        return read_result(config["result"])

    created = session("create")
    # The track's region: the input, as float, in the files Ardour made for it.
    names = created["input_sources"].split("\t")
    if len(names) != 2:
        raise Failure(f"the input region has {len(names)} sources, not 2")
    for name, samples in zip(names, stereo):
        write_float_wav(session_file(session_dir, name), rate, [samples])
    shutil.rmtree(os.path.join(session_dir, "peaks"), ignore_errors=True)
    rendered = session("render")

    failures = []
    for step, result in (("the new session", created), ("the reopened session", rendered)):
        if int(result["plugin_latency"]) != latency or int(result["route_latency"]) != latency:
            failures.append(f"in {step} the host reports a latency of {result['plugin_latency']} samples for the "
                            f"plug-in and {result['route_latency']} for its track; the plug-in has {latency}")

    saved, reopened = read_parameters(config["before"]), read_parameters(config["after"])
    if len(saved) != len(reopened) or len(saved) < len(facts) // 2:
        failures.append(f"the host shows {len(saved)} parameters before the reopen and {len(reopened)} after")
    changed = [f"{a[1]} {a[2]:.9g} -> {b[2]:.9g}" for a, b in zip(saved, reopened) if a[:2] != b[:2] or a[2] != b[2]]
    if changed:
        failures.append(f"{len(changed)} parameter values changed across the reopen: " + "; ".join(changed[:8]))
    by_label = {label: value for _, label, value in saved}
    for s in settings:
        if abs(by_label.get(s["label"], -1.0) - s["value"]) > 1e-6:
            failures.append(f"{s['label']} is {by_label.get(s['label'])} in the host, not the {s['value']} it was set to")

    render = [session_file(session_dir, name) for name in rendered["render_sources"].split("\t")]
    audio = [read_wav(path)[1][0] for path in render]
    host = os.path.join(WORK, "ardour.wav")
    write_float_wav(host, rate, audio)
    if reference_rate != rate:
        failures.append(f"the command line rendered at {reference_rate} Hz, the input is at {rate} Hz")
    # The settings must be heard: the render differs clearly from the dry input.
    dry = max(abs(x - (stereo[c][i] if i < input_length else 0.0))
              for c in range(min(2, len(audio))) for i, x in enumerate(audio[c]))
    if dry < 0.01:
        failures.append(f"the host's render is the dry input (largest difference {dry:.3g}): the plug-in did nothing")
    compare = subprocess.run([sys.executable, os.path.join(ROOT, "scripts/compare-wav.py"), host, reference,
                              str(TOLERANCE)], capture_output=True, text=True)
    print(f"host render against the command line's: {compare.stdout.strip()}")
    if compare.returncode != 0:
        failures.append(f"the host's render ({host}) differs from the command line's ({reference}) by more than "
                        f"{TOLERANCE}")

    if failures:
        raise Failure("\n  ".join(failures))
    print(f"Ardour host check passed: latency {latency} samples, {len(saved)} parameters kept, "
          f"{render_length} samples rendered as the command line does")


if __name__ == "__main__":
    if os.environ.get("DISPLAY") is None or os.environ.get("TORMIVEX2_PRIVATE_DISPLAY") != os.environ["DISPLAY"]:
        os.execvp("sh", ["sh", os.path.join(ROOT, "scripts/private-display.sh"), sys.executable, *sys.argv])
    try:
        main()
    except Failure as e:
        print(f"Ardour host check failed: {e}", file=sys.stderr)
        sys.exit(1)
