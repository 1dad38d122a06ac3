#!/usr/bin/env python3
"""Start-up of the command line and the parameter reader's steady state, each beside its floor.

- Start-up: the whole process of "--cli info" (which builds and destroys one processor) beside
  "--cli help" (the same program without a processor), run interleaved RUNS times (7, at least 5);
  the medians of wall time and of CPU time (user and system, from the process's own usage).
  BASELINE=path/to/an/older/tormivex2 adds that program's "--cli info" to the same interleaved
  runs, with the ratios of this build to it.
- The processor's construction in a warm process, and the share of it that is the framework's
  parameter tree (bench/ProcessorBench.cpp).
- The reader: the steady-state benchmarks of bench/SmoothedParameterValueBench.cpp beside JUCE's
  SmoothedValue in the same run, as ratios of the medians of 5 repetitions (below 1: ours is
  faster).

Build first (scripts/build.sh). Prints one line per figure.
"""
import json
import os
import statistics
import subprocess
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PROGRAM = os.path.join(ROOT, "build", "tormivex2_artefacts", "Release", "Standalone", "tormivex2")
BENCH = os.path.join(ROOT, "build", "bench", "tormivex2_bench")


def run_once(arguments, environment):
    """Wall and CPU milliseconds of one whole run."""
    start = time.perf_counter()
    process = subprocess.Popen(arguments, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                               env=environment)
    _, status, usage = os.wait4(process.pid, 0)
    wall = (time.perf_counter() - start) * 1000.0
    process.returncode = os.waitstatus_to_exitcode(status)
    if process.returncode != 0:
        sys.exit("error: " + " ".join(arguments) + " failed")
    return wall, (usage.ru_utime + usage.ru_stime) * 1000.0


def start_up(runs, baseline):
    environment = dict(os.environ)
    environment.pop("DISPLAY", None)  # the command line draws nothing
    commands = {"info": [PROGRAM, "--cli", "info"], "help": [PROGRAM, "--cli", "help"]}
    if baseline:
        commands["baseline"] = [baseline, "--cli", "info"]
    times = {name: [] for name in commands}
    for _ in range(runs):
        for name, arguments in commands.items():
            times[name].append(run_once(arguments, environment))
    medians = {name: (statistics.median(w for w, _ in t), statistics.median(c for _, c in t))
               for name, t in times.items()}
    info, bare = medians["info"], medians["help"]
    print(f'start-up of "--cli info": {info[0]:.1f} ms wall, {info[1]:.1f} ms CPU '
          f'(median of {runs}, interleaved)')
    print(f'floor, the program without a processor ("--cli help"): {bare[0]:.1f} ms wall, '
          f'{bare[1]:.1f} ms CPU; the processor adds {info[0] - bare[0]:.1f} ms wall')
    if baseline:
        old = medians["baseline"]
        print(f'baseline "--cli info" ({baseline}): {old[0]:.1f} ms wall, {old[1]:.1f} ms CPU; '
              f'this build / baseline: {info[0] / old[0]:.2f} wall, {info[1] / old[1]:.2f} CPU')


def bench_medians(pattern):
    """Median real time of each benchmark matching the pattern, over 5 repetitions."""
    output = subprocess.run(
        [BENCH, "--benchmark_filter=" + pattern, "--benchmark_repetitions=5",
         "--benchmark_report_aggregates_only=true", "--benchmark_format=json"],
        check=True, capture_output=True, text=True).stdout
    return {b["run_name"]: b["real_time"] for b in json.loads(output)["benchmarks"]
            if b.get("aggregate_name") == "median"}


def construction():
    medians = bench_medians("ProcessorConstruction|ParameterTreeOfTheFullLayout")
    whole, tree = medians["ProcessorConstruction"], medians["ParameterTreeOfTheFullLayout"]
    print(f"processor construction in a warm process: {whole:.2f} ms, of which the framework's "
          f"parameter tree over the full layout {tree:.2f} ms ({tree / whole * 100:.0f} %)")


def reader():
    medians = bench_medians("SmoothedValueSteady|SmoothedParameterValueSteady")
    juce = medians["BM_JuceSmoothedValueSteady"]
    cases = [("no engine", "/0"), ("an engine without its state", "/1"),
             ("its own state, unmodulated", "/2")]
    ratios = ", ".join(f"{label} {medians['BM_SmoothedParameterValueSteady' + arg] / juce:.2f}"
                       for label, arg in cases)
    print(f"reader steady state beside juce::SmoothedValue (ours / JUCE): {ratios}")


def main():
    runs = max(5, int(os.environ.get("RUNS", "7")))
    start_up(runs, os.environ.get("BASELINE", ""))
    construction()
    reader()


if __name__ == "__main__":
    main()
