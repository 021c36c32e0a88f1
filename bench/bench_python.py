#!/usr/bin/python3
"""Times a batch of 100 runs of the Python package on 1 thread and on 8
threads and prints the speed-up: the evergreen needleleaf example (100 years,
every output on, outputs in memory), each run with its own leaf C:N, by
pindor.run_many. Best of --repeat batches for each; the machine should have
8 free cores.

usage: /usr/bin/python3 bench/bench_python.py [--runs 100] [--repeat 3] [--threads 8]
(after cmake --build build, whose build/python it imports the package from)
"""

import argparse
import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "build",
                                "python"))
import pindor  # noqa: E402


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--runs", type=int, default=100)
    parser.add_argument("--repeat", type=int, default=3)
    parser.add_argument("--threads", type=int, default=8)
    args = parser.parse_args()

    os.chdir(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "examples"))
    base = pindor.read("enf_oakridge.ini")
    values = [{"epc.leaf_cn": 35 + 20 * k / args.runs} for k in range(args.runs)]
    base.run()  # the met file parsed once, into the module's cache

    seconds = {}
    for jobs in (1, args.threads):
        best = float("inf")
        for _ in range(args.repeat):
            start = time.perf_counter()
            results = pindor.run_many(values, base=base, jobs=jobs)
            best = min(best, time.perf_counter() - start)
        assert len(results) == args.runs
        seconds[jobs] = best
        years = args.runs * base.params["time.simyears"]
        print(f"{args.runs} runs on {jobs} thread{'s' if jobs > 1 else ''}: {best:.2f} s "
              f"({years / best:.0f} simulated years per second)")
    print(f"speed-up of {args.threads} threads over 1: {seconds[1] / seconds[args.threads]:.1f}x "
          f"({os.cpu_count()} cores; other load on the machine counts)")


if __name__ == "__main__":
    main()
