#!/usr/bin/env python3
"""Our script engine against Lua 5.4 on the same four workloads.

Runs each workload's Lua script (benchmarks/peers/NAME.lua, under lua5.4) and its Pascal script
(benchmarks/scripts/NAME.pas, through psrun) as whole processes, alternating the two, RUNS times each
after one warm-up run of each, and prints the median CPU time (user + system) of each and the ratio of
ours to Lua's. Both must print the same result, or the run fails.

Usage: bench-peers.py [--runs N] [--psrun PATH] [--lua PATH]
"""
import argparse
import os
import re
import resource
import statistics
import subprocess
import sys

WORKLOADS = ["fib", "int_loop", "calls_const_string", "case_if"]
ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def timed(argv):
    """Runs argv; returns its CPU seconds (user + system) and its output."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)  # microseconds, unlike os.times' clock ticks
    proc = subprocess.run(argv, stdout=subprocess.PIPE, stderr=subprocess.PIPE, check=False)
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    if proc.returncode != 0:
        sys.exit(f"bench-peers: {' '.join(argv)} failed ({proc.returncode}): {proc.stderr.decode(errors='replace')}")
    cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    return cpu, proc.stdout.decode(errors="replace")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--runs", type=int, default=7)
    parser.add_argument("--psrun", default=os.path.join(ROOT, "build/native/tools/psrun/psrun"))
    parser.add_argument("--lua", default="lua5.4")
    args = parser.parse_args()

    print(f"bench-peers: {args.runs} alternating runs each after a warm-up, median CPU time (user + system)")
    print(f"{'workload':<20} {'Lua 5.4 ms':>11} {'ours ms':>9} {'ours / Lua':>11}")
    for name in WORKLOADS:
        lua = [args.lua, os.path.join(ROOT, "benchmarks/peers", name + ".lua")]
        ours = [args.psrun, os.path.join(ROOT, "benchmarks/scripts", name + ".pas"), "Run"]
        lua_times, our_times = [], []
        for i in range(args.runs + 1):
            lua_cpu, lua_out = timed(lua)
            our_cpu, our_out = timed(ours)
            match = re.search(r"^RESULT (-?\d+)$", our_out, re.M)
            if not match or match.group(1) != lua_out.strip():
                sys.exit(f"bench-peers: {name}: Lua printed {lua_out.strip()!r}, ours {our_out.strip()!r}")
            if i > 0:
                lua_times.append(lua_cpu)
                our_times.append(our_cpu)
        lua_ms = statistics.median(lua_times) * 1000
        our_ms = statistics.median(our_times) * 1000
        print(f"{name:<20} {lua_ms:>11.1f} {our_ms:>9.1f} {our_ms / lua_ms:>11.2f}")


if __name__ == "__main__":
    main()
