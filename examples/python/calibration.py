#!/usr/bin/python3
"""Calibration of the deciduous broadleaf forest at Oak Ridge to two
observations of the Walker Branch watershed: evapotranspiration of about
0.40 of the precipitation (Johnson & Van Hook 1989; Wilson et al. 2001) and a
maximum projected LAI of about 5.5 at full leaf (5-6: Hutchison et al. 1986;
Wilson & Baldocchi 2000), by two constants: the maximum stomatal
conductance (epc.gl_smax), which sets transpiration, and the fraction of
leaf nitrogen in Rubisco (epc.flnr), which sets photosynthesis and so the
carbon there is for leaves.

Every evaluation is the example's chain in memory with the constants
proposed: the spinup to a steady state of soil carbon (dbf_oakridge_spinup.ini),
then the transient run 1975-2024 from its restart record
(dbf_oakridge_transient.ini). scipy.optimize's Nelder-Mead minimises the
sum of the squared relative misfits, in the logarithms of the constants and
within their plausible ranges (pindor.parameters()).

Run from examples/:  python3 python/calibration.py [--evaluations 60]
"""

import argparse

import numpy as np
from scipy.optimize import minimize

import pindor

CONSTANTS = ["epc.gl_smax", "epc.flnr"]
TARGETS = {"ET / precipitation": 0.40, "maximum projected LAI": 5.5}


def observed(result):
    """The two quantities of a transient run, over its years."""
    text = result.annual_text
    et_fraction = text["ann ET"].sum() / (10.0 * text["ann PRCP"].sum())  # mm / (cm x 10)
    return {"ET / precipitation": et_fraction,
            "maximum projected LAI": text["max LAI"].mean()}


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--evaluations", type=int, default=60, help="most model evaluations")
    parser.add_argument("--spinup-years", type=int, default=None,
                        help="largest number of spinup years (default: the init file's)")
    args = parser.parse_args(argv)

    shorter = {"time.maxspinyears": args.spinup_years} if args.spinup_years else {}
    spinup = pindor.read("dbf_oakridge_spinup.ini", set=shorter)
    transient = pindor.read("dbf_oakridge_transient.ini")
    start = np.array([transient.params[c] for c in CONSTANTS])
    table = pindor.parameters().loc[CONSTANTS]
    bounds = list(zip(np.log(table["min"] / start), np.log(table["max"] / start)))

    def misfit(x):
        values = dict(zip(CONSTANTS, start * np.exp(x)))
        steady = spinup.copy(set=values).run()
        got = observed(transient.copy(set=values).run(restart=steady.restart))
        cost = sum(((got[k] - t) / t) ** 2 for k, t in TARGETS.items())
        print("  ".join(f"{c} {v:.5g}" for c, v in values.items()), " | ",
              "  ".join(f"{k} {v:.3f}" for k, v in got.items()), f" | misfit {cost:.5f}")
        return cost

    fit = minimize(misfit, np.zeros(len(CONSTANTS)), method="Nelder-Mead", bounds=bounds,
                   options={"maxfev": args.evaluations, "xatol": 1e-3, "fatol": 1e-6})
    best = dict(zip(CONSTANTS, start * np.exp(fit.x)))
    print("best:", ", ".join(f"{c} = {v:.5g}" for c, v in best.items()),
          f"(misfit {fit.fun:.5f} after {fit.nfev} evaluations)")
    return best, fit


if __name__ == "__main__":
    main()
