#!/usr/bin/python3
"""Draws N chains per vegetation type with every parameter inside the plausible
range of the type, runs each (spinup, then the 1975-2024 transient run from its
restart record) with the pindor of a build directory, and tabulates per type
the dead stands, projected LAI above 15, runaway soil mineral N and spinups that
stopped at their maximum years, each with how many of them a warning named.

usage: sweep.py N [--build DIR] [--jobs J] [--seed S] [--budget SECONDS]

The types are those of the bundled examples: the evergreen needleleaf forest
(enf_oakridge), the deciduous broadleaf forest (dbf_oakridge) and the C3 grass
(c3grass_hamilton). The ranges are the parameter table's: pindor
--list-parameters for every parameter, and include/pindor_parameter_table.h's
type_ranges where the type has its own. Values that the readers check against
each other are kept consistent (the litter and wood fractions stay the
example's, a leaf-litter C:N below the drawn leaf C:N is raised to twice it).
Each draw is judged from the transient run's own outputs, not from the
warnings: dead when the leaf and fine-root carbon stayed 0 through the
transient run's last year, LAI above 15 on any day of the transient run or in
any spinup year, runaway when the soil mineral N rose at each of the last met
cycle's year ends to above 0.1 kgN m-2 (at the end of the spinup or of the
transient run), unconverged when the spinup's run record says it stopped at
its maximum years short of a confirmed steady state. Runs still running when the budget ends are counted as not finished.
This is a study, not a test: nothing in CTest runs it.
"""

import argparse
import concurrent.futures
import json
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile
import time

import numpy as np

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
EXAMPLES = os.path.join(ROOT, "examples")
TABLE = os.path.join(ROOT, "include", "pindor_parameter_table.h")
TYPES = {"evergreen needleleaf forest": ("enf_oakridge", "kEnf", 11),
         "deciduous broadleaf forest": ("dbf_oakridge", "kDbf", 11),
         "C3 grass": ("c3grass_hamilton", "kC3", 5)}
# The type masks of the table, as the sets of the types above they hold.
MASKS = {"kEnf": {"kEnf"}, "kEbf": set(), "kDnf": set(), "kDbf": {"kDbf"},
         "kNeedleleaf": {"kEnf"}, "kBroadleaf": {"kDbf"}, "kWoody": {"kEnf", "kDbf"},
         "kGrass": {"kC3"}}
# Lines the draw leaves as the example has them: switches, fixed days, and the
# fractions and pairs the readers check against each other.
KEPT = {"epc.woody", "epc.evergreen", "epc.c3_psn", "epc.phenology_flag", "epc.onday",
        "epc.offday", "epc.leaflitr_flab", "epc.leaflitr_fcel", "epc.leaflitr_flig",
        "epc.frootlitr_flab", "epc.frootlitr_fcel", "epc.frootlitr_flig",
        "epc.deadwood_fcel", "epc.deadwood_flig", "epc.lai_ratio"}
DRAWN_SITE = {"site.ndep", "site.nfix"}
DAILY = {"leafc": 50, "frootc": 53, "lai": 509, "sminn": 307}
SPINUP_ANNUAL = {"sminn": 307, "max_lai": 545}
YEARS = 50
MAX_SPINUP = 6000


def union_ranges(pindor):
    out = subprocess.run([pindor, "--list-parameters"], capture_output=True, text=True,
                         check=True).stdout
    ranges = {}
    for line in out.splitlines()[1:]:
        name, kind, _unit, lo, hi = line.split("\t")[:5]
        if kind == "double" and lo and hi and (name.startswith("epc.") or name in DRAWN_SITE):
            ranges[name] = (float(lo), float(hi))
    return ranges


def type_ranges():
    """{type mask: {name: (lo, hi)}} from the table's type_ranges."""
    text = open(TABLE).read()
    body = text[text.index("type_ranges = [] {"):text.index("}();", text.index("type_ranges"))]
    found = {k: {} for k in ("kEnf", "kDbf", "kC3")}
    for name, mask, lo, hi in re.findall(
            r'\{"([a-z_.0-9]+)",\s*([kA-Za-z |]+),\s*"[^"]*",\s*between\(([-0-9.e]+),\s*'
            r'([-0-9.e]+)\)\}', body):
        held = set().union(*(MASKS[m.strip()] for m in mask.split("|")))
        for t in held:
            found[t][name] = (float(lo), float(hi))
    return found


def draws(n, seed, pindor):
    union = union_ranges(pindor)
    by_type = type_ranges()
    rng = random.Random(seed)
    runs = []
    for type_name, (example, mask, _metyears) in TYPES.items():
        for k in range(n):
            values = {}
            for name, (lo, hi) in union.items():
                if name in KEPT:
                    continue
                lo, hi = by_type[mask].get(name, (lo, hi))
                values[name] = rng.uniform(lo, hi)
            if values["epc.leaflitr_cn"] < values["epc.leaf_cn"]:
                values["epc.leaflitr_cn"] = 2.0 * values["epc.leaf_cn"]
            runs.append((type_name, example, k, values))
    return runs


def run(pindor, work, ini, settings):
    args = [pindor, ini]
    for name, v in settings.items():
        args += ["--set", f"{name}={v}"]
    p = subprocess.run(args, cwd=work, capture_output=True, text=True)
    return p.returncode, p.stdout, p.stderr


def chain(pindor, task):
    type_name, example, k, values = task
    metyears = TYPES[type_name][2]
    with tempfile.TemporaryDirectory() as tmp:
        work = os.path.join(tmp, "ex")
        os.makedirs(os.path.join(work, "outputs"))
        for sub in ("epc", "met", "co2"):
            os.symlink(os.path.join(EXAMPLES, sub), os.path.join(work, sub))
        for kind in ("spinup", "transient"):
            shutil.copy(os.path.join(EXAMPLES, f"{example}_{kind}.ini"), work)
        settings = {n: f"{v:.6g}" for n, v in values.items()}
        spinup_codes = ",".join(str(c) for c in SPINUP_ANNUAL.values())
        status, out, err_spin = run(pindor, work, f"{example}_spinup.ini",
                                    dict(settings, **{"time.maxspinyears": MAX_SPINUP,
                                                      "output.prefix": "outputs/spin",
                                                      "output.doannual": "1",
                                                      "output.annual_codes": spinup_codes}))
        if status != 0:
            return {"type": type_name, "failed": True}
        years = int(re.search(r"SPINUP: number of years = (\d+)", out).group(1))
        with open(os.path.join(work, "outputs", "spin.run.json")) as f:
            converged = json.load(f)["spinup_result"]["converged"]
        spin = np.fromfile(os.path.join(work, "outputs", "spin.annout"), "<f4").reshape(
            years, len(SPINUP_ANNUAL))
        codes = ",".join(str(c) for c in DAILY.values())
        status, out, err_tr = run(pindor, work, f"{example}_transient.ini",
                                  dict(settings, **{"output.prefix": "outputs/sweep",
                                                    "output.dodaily": "1",
                                                    "output.daily_codes": codes}))
        if status != 0:
            return {"type": type_name, "failed": True}
        d = np.fromfile(os.path.join(work, "outputs", "sweep.dayout"), "<f4").reshape(
            YEARS, 365, len(DAILY))
    live = d[:, :, 0] + d[:, :, 1]

    def runaway(sminn_end):
        last = sminn_end[-(metyears + 1):]
        return bool(sminn_end[-1] > 0.1 and np.all(np.diff(last) > 0.0))

    warnings = err_spin + err_tr
    return {
        "type": type_name,
        "failed": False,
        "dead": bool(live[-1].max() <= 0.0),
        "dead_warned": "warning: dead stand:" in warnings,
        "lai": bool(max(d[:, :, 2].max(), spin[:, 1].max()) > 15.0),
        "lai_warned": "projected leaf area index reached" in warnings,
        "runaway": runaway(d[:, -1, 3]) or runaway(spin[:, 0]),
        "runaway_warned": "soil mineral N rose" in warnings,
        "unconverged": not converged,
        "unconverged_warned": "the spinup stopped after" in warnings,
    }


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("n", type=int, help="chains per vegetation type")
    parser.add_argument("--build", default=os.path.join(ROOT, "build"))
    parser.add_argument("--jobs", type=int, default=min(8, os.cpu_count() or 1))
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--budget", type=float, default=1800.0,
                        help="seconds after which unfinished chains are not waited for")
    args = parser.parse_args()
    pindor = os.path.join(os.path.abspath(args.build), "pindor")
    if not os.access(pindor, os.X_OK):
        sys.exit(f"sweep: no pindor program in {args.build}")
    tasks = draws(args.n, args.seed, pindor)
    start = time.monotonic()
    results = []
    pool = concurrent.futures.ThreadPoolExecutor(args.jobs)
    futures = [pool.submit(chain, pindor, t) for t in tasks]
    done, pending = concurrent.futures.wait(futures, timeout=args.budget)
    for f in pending:
        f.cancel()
    results = [f.result() for f in done]
    pool.shutdown(wait=False, cancel_futures=True)
    kinds = [("dead", "dead stands"), ("lai", "LAI above 15"), ("runaway", "runaway mineral N"),
             ("unconverged", "spinups at their maximum")]
    print(f"{len(tasks)} chains drawn ({args.n} per type, seed {args.seed}), "
          f"{len(results)} finished in {time.monotonic() - start:.0f} s\n")
    print("| type | chains | failed | " + " | ".join(f"{label} (warned)" for _, label in kinds) +
          " | dead rate |")
    print("|---|---|---|" + "---|" * len(kinds) + "---|")
    for type_name in TYPES:
        mine = [r for r in results if r["type"] == type_name]
        ran = [r for r in mine if not r["failed"]]
        cells = []
        for key, _ in kinds:
            hit = [r for r in ran if r[key]]
            cells.append(f"{len(hit)} ({sum(r[key + '_warned'] for r in hit)})")
        dead = sum(r["dead"] for r in ran)
        rate = f"{100.0 * dead / len(ran):.0f} %" if ran else "-"
        print(f"| {type_name} | {len(mine)} | {len(mine) - len(ran)} | " + " | ".join(cells) +
              f" | {rate} |")
    warned_only = {key: sum(1 for r in results if not r["failed"] and not r[key]
                            and r[key + "_warned"]) for key, _ in kinds}
    print("\nwarned without the case (by the judgement above): " +
          ", ".join(f"{label} {warned_only[key]}" for key, label in kinds))
    return 0


if __name__ == "__main__":
    sys.exit(main())
