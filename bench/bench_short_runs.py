#!/usr/bin/python3
"""Times many short runs (not a test): RUNS one-year runs of the evergreen
example, each with its own leaf C:N, in memory from Python on one thread,
through pindor-batch --jobs 1 (files written, status table kept), and on a
Dask LocalCluster of one single-threaded worker. Prints the time per run of
each, pindor-batch's against the in-memory run (the goal: within 2x) and
Dask's overhead per run (the goal: under 1 ms). Best of --repeat passes.

usage: /usr/bin/python3 bench/bench_short_runs.py [--runs 1000] [--repeat 3] [--build build]
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--runs", type=int, default=1000)
    parser.add_argument("--repeat", type=int, default=3)
    parser.add_argument("--build", default="build")
    args = parser.parse_args()
    here = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    build = os.path.abspath(os.path.join(here, args.build))
    sys.path.insert(0, os.path.join(build, "python"))
    import pindor

    work = tempfile.mkdtemp(prefix="pindor-short-")
    try:
        shutil.copytree(os.path.join(here, "examples"), os.path.join(work, "ex"))
        os.chdir(os.path.join(work, "ex"))
        base = pindor.read("enf_oakridge.ini", set={"time.simyears": 1})
        base.met = base.met
        runs = [base.copy(set={"epc.leaf_cn": 40 + (i % 20)}) for i in range(args.runs)]
        kw = {}  # the outputs the init file names, as the batch writes them

        def best(f):
            times = []
            for _ in range(args.repeat):
                start = time.perf_counter()
                f()
                times.append(time.perf_counter() - start)
            return min(times) / args.runs

        memory = best(lambda: pindor.run_many(runs, jobs=1, **kw))
        with open(os.path.join(work, "m.csv"), "w") as f:
            f.write("id,init,time.simyears,epc.leaf_cn\n")
            for i in range(args.runs):
                f.write(f"r{i},ex/enf_oakridge.ini,1,{40 + i % 20}\n")

        def batch():
            shutil.rmtree(os.path.join(work, "out"), ignore_errors=True)
            subprocess.run([os.path.join(build, "pindor-batch"), os.path.join(work, "m.csv"),
                            "--jobs", "1", "--out", os.path.join(work, "out")], check=True,
                           stderr=subprocess.DEVNULL)

        batch_run = best(batch)
        print(f"{args.runs} one-year runs, best of {args.repeat}")
        print(f"  in memory (run_many, 1 thread): {memory * 1e3:6.2f} ms a run")
        print(f"  pindor-batch --jobs 1:          {batch_run * 1e3:6.2f} ms a run, "
              f"{1 / batch_run:6.0f} runs/s per core, {batch_run / memory:.2f} x in memory "
              "(goal <= 2)")
        try:
            from distributed import Client, LocalCluster
        except ImportError:
            return
        with LocalCluster(n_workers=1, threads_per_worker=1, processes=True,
                          dashboard_address=None) as cluster, Client(cluster) as client:
            pindor.run_many(runs[:10], client=client, **kw)  # the worker warms up
            dask = best(lambda: pindor.run_many(runs, client=client, **kw))
        print(f"  Dask LocalCluster, 1 worker:    {dask * 1e3:6.2f} ms a run, overhead "
              f"{(dask - memory) * 1e3:.2f} ms a run (goal < 1)")
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
