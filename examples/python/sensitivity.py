#!/usr/bin/python3
"""Sobol sensitivity indices of the evergreen needleleaf forest at Oak Ridge:
how much of the variance of its annual NPP, ET and soil carbon each of six
ecophysiological constants explains, alone (first order, S1) and with its
interactions (total, ST).

Each constant varies by +-20 % around the example's value, kept inside its
plausible range (pindor.parameters()). The samples are Saltelli's: two
scrambled Sobol matrices A and B (scipy.stats.qmc) and, for each constant,
A with that column taken from B, N (k + 2) runs in all; the estimators are
Saltelli et al. (2010) for S1 and Jansen (1999) for ST. Every run starts
from the init file's young stand and runs --years years in memory on local
threads.

Run from examples/:  python3 python/sensitivity.py [--samples 128] [--years 30]
"""

import argparse

import numpy as np
from scipy.stats import qmc

import pindor

CONSTANTS = ["epc.avg_proj_sla", "epc.flnr", "epc.gl_smax", "epc.leaf_cn",
             "epc.alloc_frootc_leafc", "epc.whole_plant_mortality"]
# Mean annual NPP (gC m-2 yr-1) and ET (mm yr-1) of the annual text, soil
# carbon (kgC m-2) of the annual output.
OUTPUTS = ["npp", "et", "soilc"]


def sobol_indices(f_a, f_b, f_ab):
    """S1 and ST of each input from the outputs of A (N), B (N) and AB (k x N)."""
    variance = np.var(np.concatenate([f_a, f_b]))
    s1 = np.mean(f_b * (f_ab - f_a), axis=1) / variance
    st = 0.5 * np.mean((f_a - f_ab) ** 2, axis=1) / variance
    return s1, st


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--samples", type=int, default=128, help="N, a power of 2")
    parser.add_argument("--years", type=int, default=30, help="simulated years of each run")
    parser.add_argument("--jobs", type=int, default=None, help="threads (default: every core)")
    args = parser.parse_args(argv)

    base = pindor.read("enf_oakridge.ini", set={"time.simyears": args.years})
    table = pindor.parameters()
    value = np.array([base.params[c] for c in CONSTANTS])
    low = np.maximum(0.8 * value, table.loc[CONSTANTS, "min"].to_numpy())
    high = np.minimum(1.2 * value, table.loc[CONSTANTS, "max"].to_numpy())

    k, n = len(CONSTANTS), args.samples
    sample = qmc.scale(qmc.Sobol(d=2 * k, scramble=True, seed=1).random(n),
                       np.tile(low, 2), np.tile(high, 2))
    a, b = sample[:, :k], sample[:, k:]
    ab = np.repeat(a[np.newaxis], k, axis=0)
    for i in range(k):
        ab[i, :, i] = b[:, i]
    points = np.concatenate([a, b, ab.reshape(-1, k)])

    runs = [dict(zip(CONSTANTS, p)) for p in points]
    outputs = pindor.run_many(runs, base=base, jobs=args.jobs, reduce=OUTPUTS)
    # NPP and ET averaged over the years; soil carbon at the end.
    y = {"npp": outputs["npp"].mean("year").values,
         "et": outputs["et"].mean("year").values,
         "soilc": outputs["soilc"].isel(year=-1).values}

    indices = {}
    print(f"Sobol indices from {len(runs)} runs of {args.years} years")
    print(f"{'constant':28}" + "".join(f"{o + ' S1':>13}{o + ' ST':>13}" for o in OUTPUTS))
    for o in OUTPUTS:
        f = y[o]
        indices[o] = sobol_indices(f[:n], f[n:2 * n], f[2 * n:].reshape(k, n))
    for i, c in enumerate(CONSTANTS):
        print(f"{c:28}" + "".join(f"{indices[o][0][i]:13.3f}{indices[o][1][i]:13.3f}"
                                  for o in OUTPUTS))
    return indices


if __name__ == "__main__":
    main()
