#!/usr/bin/python3
"""Compares the two spinup methods, specified and semi-analytic, with the
pindor of a build directory: the simulated years of each, the differences of
their end states (soil C, litter C, vegetation C, soil mineral N, total N)
and of a 50-year transient run started from each restart record (annual NPP
and NEP). Writes docs/spinup.md for the bundled examples, or, with --random
N, prints the same table for N random valid spinups.

usage: spinup_table.py BUILD_DIR [--out DIR]
       spinup_table.py BUILD_DIR --check
       spinup_table.py BUILD_DIR --random N [--seed S] [--jobs J]

The runs are made in a temporary copy of examples/; examples/outputs is not
touched. --check regenerates the page in a temporary directory and compares
it with docs/spinup.md, naming the first differing line. --random draws the
vegetation type (the three bundled parameter sets), the site and its
hemisphere (Oak Ridge, Hamilton, Roma), the length of the met record (1 year
to the whole file) and a few parameters within +-20 % of their bundled
values, with a fixed seed.
"""

import argparse
import concurrent.futures
import math
import os
import random
import re
import shutil
import struct
import subprocess
import sys
import tempfile

from page_check import page_is_current

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
EXAMPLES = os.path.join(ROOT, "examples")
PAGE = "spinup.md"
EXAMPLE_NAMES = ("enf_oakridge", "dbf_oakridge", "c3grass_hamilton")
METHODS = ("specified", "semi-analytic")
TRANSIENT_YEARS = 50
DAYS = 365

# The restart record: 3 water pools, then 30 carbon and 30 nitrogen pools.
C_POOLS = 30
VEG_C = range(0, 20)   # leafc ... gresp_transfer, and cpool (29) below
LITTER_C = range(20, 25)  # cwdc, litr1c ... litr4c
SOIL_C = range(25, 29)
SMINN = 27             # within the nitrogen pools

# Sites of the random spinups: met file, years in it, latitude.
SITES = {
    "oakridge": ("met/oakridge_2000_2010.mtc", 11, 36.0133),
    "hamilton": ("met/hamilton_2020_2024.mtc", 5, -37.6486),
    "roma": ("met/roma_2020_2024.mtc", 5, -26.5477),
}
VEGETATION = {"enf": "enf_oakridge", "dbf": "dbf_oakridge", "c3grass": "c3grass_hamilton"}
# Parameters drawn within +-20 % of the bundled file's value.
VARIED = ("epc.leaf_cn", "epc.flnr", "epc.leaf_turnover", "site.ndep", "site.nfix")


def pools(path):
    """The end state of a restart record: the five compared totals."""
    with open(path, "rb") as f:
        v = struct.unpack("<73d", f.read(584))
    c, n = v[3:3 + C_POOLS], v[3 + C_POOLS:3 + 2 * C_POOLS]
    return {"soil C": sum(c[i] for i in SOIL_C), "litter C": sum(c[i] for i in LITTER_C),
            "vegetation C": sum(c[i] for i in VEG_C) + c[29], "mineral N": n[SMINN],
            "total N": sum(n)}


def run(pindor, cwd, init, args):
    p = subprocess.run([pindor, init] + args, cwd=cwd, capture_output=True, text=True)
    if p.returncode != 0:
        raise RuntimeError(f"{init} {' '.join(args)} failed:\n{p.stdout}{p.stderr}")
    return p.stdout


def annual_sums(path, codes):
    """Annual sums (g m-2 yr-1) of daily outputs, one list per code."""
    with open(path, "rb") as f:
        data = f.read()
    values = struct.unpack(f"<{len(data) // 4}f", data)
    n = len(codes)
    years = len(values) // (n * DAYS)
    return [[1000.0 * sum(values[(y * DAYS + d) * n + k] for d in range(DAYS))
             for y in range(years)] for k in range(n)]


def rel(a, s):
    """a - s relative to s (0 when both are 0)."""
    return 0.0 if a == s else (a - s) / abs(s) if s != 0 else math.inf


def compare(pindor, work, case):
    """Both spinups of a case and a transient run from each restart record.
    case: name, spinup init, transient init, settings (--set pairs)."""
    name, spinup_init, transient_init, settings = case
    sets = [a for k, v in settings.items() for a in ("--set", f"{k}={v}")]
    out = {"name": name}
    tag = name.split()[0]  # a file name
    for m in METHODS:
        prefix = f"outputs/{tag}_{m}"
        text = run(pindor, work, spinup_init,
                   sets + ["--spinup-method", m, "--no-warnings", "--set", f"output.prefix={prefix}",
                           "--set", "restart.write_restart=1",
                           "--set", f"restart.output_file={prefix}.rst",
                           "--set", "output.doannual=0", "--set", "output.dodaily=0"])
        out[m + " years"] = int(re.search(r"SPINUP: number of years = (\d+)", text).group(1))
        out[m] = pools(os.path.join(work, prefix + ".rst"))
        tprefix = f"outputs/{tag}_{m}_transient"
        run(pindor, work, transient_init,
            sets + ["--no-warnings", "--set", "restart.read_restart=1",
                    "--set", f"restart.input_file={prefix}.rst",
                    "--set", f"time.simyears={TRANSIENT_YEARS}", "--set", "co2.varco2=0",
                    "--set", f"output.prefix={tprefix}", "--set", "output.dodaily=1",
                    "--set", "output.daily_codes=620,621", "--set", "output.domonavg=0",
                    "--set", "output.doannavg=0", "--set", "output.doannual=0",
                    "--set", "restart.write_restart=0"])
        out[m + " transient"] = annual_sums(os.path.join(work, tprefix + ".dayout"), (620, 621))
    (npp_s, nep_s), (npp_a, nep_a) = out["specified transient"], out["semi-analytic transient"]
    out["NPP max rel"] = max(abs(rel(a, s)) for s, a in zip(npp_s, npp_a))
    out["NPP rmse"] = math.sqrt(sum((a - s) ** 2 for s, a in zip(npp_s, npp_a)) / len(npp_s))
    out["NEP max"] = max(abs(a - s) for s, a in zip(nep_s, nep_a))
    out["NEP max rel"] = abs(rel(out["NEP max"], 0.0) if not any(npp_s) else
                             out["NEP max"] / (sum(abs(s) for s in npp_s) / len(npp_s)))
    out["NEP rmse"] = math.sqrt(sum((a - s) ** 2 for s, a in zip(nep_s, nep_a)) / len(nep_s))
    out["pools"] = {k: rel(out["semi-analytic"][k], out["specified"][k]) for k in out["specified"]}
    return out


def table(results, with_total):
    head = ("| Case | Years, specified | Years, semi-analytic | Fewer | Soil C | Litter C | "
            "Vegetation C | Mineral N | Total N | NPP largest | NPP RMSE | NEP largest | "
            "NEP RMSE |\n|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n")
    rows = []
    for r in results:
        p = r["pools"]
        rows.append(
            f"| {r['name']} | {r['specified years']:,} | {r['semi-analytic years']:,} | "
            f"{r['specified years'] / r['semi-analytic years']:.1f}x | "
            + " | ".join(f"{100 * p[k]:+.2f} %" for k in
                         ("soil C", "litter C", "vegetation C", "mineral N", "total N"))
            + f" | {100 * r['NPP max rel']:.2f} % | {r['NPP rmse']:.2f} | "
              f"{r['NEP max']:.2f} ({100 * r['NEP max rel']:.2f} %) | {r['NEP rmse']:.2f} |")
    if with_total:
        s = sum(r["specified years"] for r in results)
        a = sum(r["semi-analytic years"] for r in results)
        rows.append(f"| all together | {s:,} | {a:,} | {s / a:.1f}x | | | | | | | | | |")
    return head + "\n".join(rows) + "\n"


PAGE_HEAD = """# Spinup in fewer years: the semi-analytic method

Generated by `scripts/spinup_table.py BUILD_DIR`; do not edit by hand (a test
regenerates it and compares).

A spinup drives a stand from its initial state to the steady state of its soil
carbon. The specified method (the default) repeats the met record in blocks of
`nblock` years (the largest multiple of the met record's length up to 100
years, or the record itself when it is 50 years or longer) and tests the soil
carbon after every cycle of three blocks: a supplemented block, then two
measured blocks whose mean soil carbon may differ by less than 0.0005 kgC m-2
yr-1 per year. It stops at the first passing test made while an earlier one
still holds, so never in fewer than two cycles.

`pindor INIT --spinup-method semi-analytic` (`Run.run(spinup="semi-analytic")`
in Python, the column `spinup_method` of a pindor-batch manifest) reaches the
same test in fewer years:

1. From the spinup's starting state it runs the daily loop for whole met
   cycles (a pass, at least 5 years) and sums, for every slow pool (the four
   wood pools of woody stands, coarse woody debris, the four litter and the
   four soil pools), the pool, its losses and its transfers to the pools after
   it, day by day. Its input from outside the slow pools is the rest of its
   balance over the pass.
2. The decomposition cascade is linear in its pools for given rate scalars and
   inputs, and every transfer goes from a pool to a later one (wood, debris,
   litter, soil), so the steady state under the pass's mean rates (loss /
   pool, transfer / source pool; the day's temperature and water scalars and
   the N limitation of decomposition included) is a sequence of divisions down
   the cascade: X = (mean input from outside + sum of the rates from the pools
   before it x their steady state) / loss rate.
3. The soil pools take their nitrogen at their fixed C:N (12, 12, 10, 10); the
   wood and debris pools at the C:N they held over the pass; the litter pools
   from their own N fluxes, solved in the same way.
4. The slow pools are set to that state, and passes repeat while the mean
   vegetation carbon of a pass still changes by 1 % or more from the pass
   before (the vegetation's N supply follows the soil); at most 12 passes.
5. The block loop then goes on with the steady state taken as found (the solve
   stands for the first passing test, with no supplement), so that it ends at
   the first confirming test, one cycle of three blocks later; a test that
   finds the soil carbon still moving goes on exactly as the specified loop
   would. The end state meets the very test that ends the specified spinup.

The run prints the same lines as a specified spinup; the years it reports are
all the years it simulated, passes included. The run record (`spinup_method`,
`spinup_passes`, `spinup_pass_years`, `spinup_block_years`, `spinup_fallback`)
and the Python Result (`spinup_method`, `spinup_phase_years`) say how it ran.
When a steady state cannot be solved (a pool with an input and no loss, a pool
with a loss and no input, a value that is not finite), or the vegetation moves
away from a steady state (its change grows for two passes in a row) or has not
settled after 12 passes, the spinup goes on as the specified loop from where
the stand is, from the start of a cycle with its flags as at the start, and
says so on standard error; it never returns a state the stopping rule has not
accepted.

## The bundled examples

Simulated years by each method; the end state of the semi-analytic spinup
less that of the specified one, relative to it; and of a 50-year transient run
(constant CO2) from each restart record, annual NPP (largest relative
difference, RMSE in gC m-2 yr-1) and annual NEP (largest difference in gC m-2
yr-1, with its share of the mean NPP, since NEP crosses zero; RMSE).

"""

PAGE_TAIL = """
The goal was at least 2.5x fewer simulated years on every example and 5x over
the three together, the end state within 1 % of the specified spinup's and the
transient NPP within 1 %. One confirming cycle (3 x `nblock` years: 297 for the
forests, 300 for the grass) bounds what is possible. Both spinups end at a state
that passes the same test, |trend| < 0.0005 kgC m-2 yr-1, which is not the
exact steady state: where the stand still drifts slowly, the two end states
differ by what the tolerance allows. The C3 grass at Hamilton is such a case:
its specified spinup loses soil carbon for 4,000 years (from 17 to 9.4 kgC m-2
as its nitrogen stock runs down) and stops at the first test that passes, at a
trend of -0.0004 kgC m-2 yr-1; the semi-analytic one stops at the first test as
well, a little higher on the same slow decline, so its soil carbon and total N
differ by more than 1 %.

## Published methods it follows

- Xia, J.Y., Luo, Y.Q., Wang, Y.-P., Weng, E.S. & Hararuk, O. (2012). A
  semi-analytical solution to accelerate spin-up of a coupled carbon and
  nitrogen land model to steady state. Geoscientific Model Development 5,
  1259-1271. (95.7 % of the spinup computation saved at site level.)
- Lu, X., Du, Z., Huang, Y., Lawrence, D., Kluzek, E., Collier, N., Lombardozzi,
  D., Sobhani, N., Schuur, E.A.G. & Luo, Y. (2020). Full implementation of
  matrix approach to biogeochemistry module of CLM5. Journal of Advances in
  Modeling Earth Systems 12, e2020MS002105. (The matrix form and the
  semi-analytic spinup, SASU, of a land model.)
- Qu, Y. et al. (2018). Biogeosciences 15, 3967: soil pools at steady state in
  under 10 simulated years instead of over 200.
"""


def examples_cases():
    return [(n, f"{n}_spinup.ini", f"{n}_transient.ini", {}) for n in EXAMPLE_NAMES]


def random_cases(n, seed):
    rng = random.Random(seed)
    cases = []
    for i in range(n):
        veg = rng.choice(sorted(VEGETATION))
        site = rng.choice(sorted(SITES))
        met, met_years, lat = SITES[site]
        years = rng.choice([1, met_years]) if rng.random() < 0.5 else rng.randint(1, met_years)
        settings = {"met.file": met, "time.metyears": years, "site.lat": lat}
        bundled = bundled_values(VEGETATION[veg] + "_spinup.ini")
        for name in VARIED:
            value, low, high = bundled[name]
            drawn = float(value) * rng.uniform(0.8, 1.2)
            # Within the plausible range of the parameter table.
            drawn = min(max(drawn, float(low) if low else -math.inf), float(high) if high else math.inf)
            settings[name] = repr(drawn)
        ex = VEGETATION[veg]
        cases.append((f"r{i:02d} {veg} {site} {years}y", f"{ex}_spinup.ini",
                      f"{ex}_transient.ini", settings))
    return cases


_bundled = {}


def bundled_values(init):
    if init not in _bundled:
        p = subprocess.run([PINDOR, "--list-parameters", init], cwd=EXAMPLES,
                           capture_output=True, text=True, check=True)
        rows = [line.split("\t") for line in p.stdout.splitlines()[1:]]
        _bundled[init] = {r[0]: (r[6], r[3], r[4]) for r in rows if len(r) > 6}
    return _bundled[init]


def run_cases(cases, jobs):
    with tempfile.TemporaryDirectory() as tmp:
        work = os.path.join(tmp, "examples")
        shutil.copytree(EXAMPLES, work)
        os.makedirs(os.path.join(work, "outputs"), exist_ok=True)
        with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
            futures = [pool.submit(compare, PINDOR, work, c) for c in cases]
            results = []
            for c, f in zip(cases, futures):
                try:
                    results.append(f.result())
                except (RuntimeError, ValueError, ArithmeticError) as e:
                    print(f"{c[0]}: {e}", file=sys.stderr)
    return results


def generate(out_dir, jobs):
    text = PAGE_HEAD + table(run_cases(examples_cases(), jobs), True) + PAGE_TAIL
    with open(os.path.join(out_dir, PAGE), "w") as f:
        f.write(text)
    return text


def dead(r):
    """A stand without NPP after both spinups: its pools only decay."""
    return not any(r["specified transient"][0]) and not any(r["semi-analytic transient"][0])


def summary(all_results):
    results = [r for r in all_results if not dead(r)]
    ratio = [r["specified years"] / r["semi-analytic years"] for r in results]
    s = sum(r["specified years"] for r in results)
    a = sum(r["semi-analytic years"] for r in results)
    worst = max(max(abs(v) for v in r["pools"].values()) for r in results)
    return (f"{len(all_results) - len(results)} dead stands left out "
            f"({', '.join(r['name'].split()[0] for r in all_results if dead(r))}); "
            f"{len(results)} living stands: {s:,} years specified, {a:,} semi-analytic ({s / a:.1f}x "
            f"together); fewer years per case {min(ratio):.1f}x to {max(ratio):.1f}x, "
            f"{sum(x >= 2.5 for x in ratio)} of {len(ratio)} at 2.5x or more; end state within "
            f"1 %: {sum(max(abs(v) for v in r['pools'].values()) <= 0.01 for r in results)}, "
            f"largest difference {100 * worst:.2f} %; transient NPP within 1 %: "
            f"{sum(r['NPP max rel'] <= 0.01 for r in results)}")


PINDOR = None


def main():
    global PINDOR
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0],
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("build", help="build directory holding the pindor program")
    parser.add_argument("--out", default=os.path.join(ROOT, "docs"))
    parser.add_argument("--check", action="store_true")
    parser.add_argument("--random", type=int, default=0)
    parser.add_argument("--seed", type=int, default=28)
    parser.add_argument("--jobs", type=int, default=4)
    args = parser.parse_args()
    PINDOR = os.path.join(os.path.abspath(args.build), "pindor")
    if not os.access(PINDOR, os.X_OK):
        sys.exit(f"spinup_table: no pindor program in {args.build}")
    if args.random:
        results = run_cases(random_cases(args.random, args.seed), args.jobs)
        print(table(results, True))
        print(summary(results))
        return 0
    if not args.check:
        generate(args.out, args.jobs)
        print(f"Wrote {os.path.join(args.out, PAGE)}")
        return 0
    with tempfile.TemporaryDirectory() as tmp:
        fresh = generate(tmp, args.jobs).split("\n")
    return page_is_current(ROOT, PAGE, fresh, "spinup_table.py")


if __name__ == "__main__":
    sys.exit(main())
