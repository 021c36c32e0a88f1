#!/usr/bin/python3
"""Regenerates docs/figures.md and its figures: the figures of pindor-plot for
the evergreen example (the spinup, then the 50-year transient run from its
restart file) and for a study of eight transient runs of it, the leaf C:N and
the fraction of leaf N in Rubisco varied, in one dataset.

usage: figures.py BUILD_DIR [--out DIR] [--check]

With --check the page is regenerated in a temporary directory and compared
with docs/figures.md line by line (the figures themselves are drawn but not
compared: their bytes follow the version of matplotlib).
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile

import numpy as np

from page_check import page_is_current

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
EXAMPLES = os.path.join(ROOT, "examples")
PLOT = os.path.join(ROOT, "tools", "plot")
PAGE = "figures.md"
RUN = "enf_oakridge"
# The study: leaf C:N and fraction of leaf N in Rubisco, two values each and
# their four crossings twice over.
STUDY = [(cn, flnr) for cn in (35.0, 40.0, 45.0, 50.0) for flnr in (0.025, 0.035)]


def run(*args, cwd):
    p = subprocess.run(list(args), cwd=cwd, capture_output=True, text=True)
    if p.returncode != 0:
        sys.exit(f"figures: {' '.join(args)} failed:\n{p.stdout}{p.stderr}")
    return p.stdout


def read_csv(path):
    with open(path) as f:
        header = f.readline().strip().split(",")
        values = np.loadtxt(f, delimiter=",", ndmin=2)
    return {name: values[:, i] for i, name in enumerate(header)}


def generate(build, out_dir):
    pindor = os.path.join(build, "pindor")
    export = os.path.join(build, "pindor-export")
    batch = os.path.join(build, "pindor-batch")
    with tempfile.TemporaryDirectory() as tmp:
        work = os.path.join(tmp, "examples")
        os.makedirs(os.path.join(work, "outputs"))
        for sub in ("epc", "met", "co2"):
            shutil.copytree(os.path.join(EXAMPLES, sub), os.path.join(work, sub))
        for kind in ("spinup", "transient"):
            shutil.copy(os.path.join(EXAMPLES, f"{RUN}_{kind}.ini"), work)
            run(pindor, f"{RUN}_{kind}.ini", cwd=work)
            run(export, f"{RUN}_{kind}.ini", "--format", "csv", cwd=work)
        spinup = os.path.join(work, "outputs", f"{RUN}_spinup")
        transient = os.path.join(work, "outputs", f"{RUN}_transient")
        figures = []
        for figure, prefix in (("annual", transient), ("seasonal", transient),
                               ("pools", transient), ("spinup", spinup)):
            name = f"figure_{figure}_{RUN}.png"
            run("/usr/bin/python3", PLOT, figure, prefix, "--out", os.path.join(out_dir, name),
                cwd=work)
            figures.append(name)

        with open(os.path.join(tmp, "study.csv"), "w") as f:
            f.write("id,init,epc.leaf_cn,epc.flnr,restart.input_file\n")
            for i, (cn, flnr) in enumerate(STUDY):
                f.write(f"s{i},examples/{RUN}_transient.ini,{cn},{flnr},{spinup}.rst\n")
        study = os.path.join(tmp, "study.nc")
        run(batch, "study.csv", "--dataset", study, "--keep", "none", cwd=tmp)
        name = f"figure_study_{RUN}.png"
        run("/usr/bin/python3", PLOT, "study", study, "--vars", "daily_gpp,daily_npp,proj_lai",
            "--out", os.path.join(out_dir, name), cwd=tmp)
        figures.append(name)

        daily = read_csv(transient + ".dayout.csv")
        annual = read_csv(transient + ".annout.csv")
        years = np.unique(daily["year"]).astype(int)
        gpp = daily["daily_gpp"].reshape(-1, 365).sum(axis=1) * 1000.0
        npp = daily["daily_npp"].reshape(-1, 365).sum(axis=1) * 1000.0
        spin = read_csv(spinup + ".annout.csv")
        import xarray as xr

        with xr.open_dataset(study) as ds:
            study_gpp = ds.daily_gpp.mean("time").values * 365.0 * 1000.0
            low, high = float(study_gpp.min()), float(study_gpp.max())
    return page(figures, years, gpp, npp, annual, spin, low, high)


def page(figures, years, gpp, npp, annual, spin, low, high):
    annual_fig, seasonal_fig, pools_fig, spinup_fig, study_fig = figures
    lines = [
        "# Figures of a run and of a study",
        "",
        "Drawn by `pindor-plot` (`tools/plot` in the source tree) from the exports of the",
        f"evergreen example: the spinup `{RUN}_spinup.ini`, then the transient run",
        f"`{RUN}_transient.ini` ({years[0]}-{years[-1]}) from its restart file, and from the",
        f"dataset of a study of {len(STUDY)} transient runs. Regenerated, with the numbers",
        "below, by `/usr/bin/python3 scripts/figures.py BUILD_DIR`; a test checks that",
        "this page is current.",
        "",
        "## The totals of each year",
        "",
        f"`pindor-plot annual outputs/{RUN}_transient`: GPP, NPP and NEP summed over each",
        "year of the daily export, and ET from the annual text file. GPP is",
        f"{gpp.mean():.0f} gC m-2 yr-1 on average ({gpp.min():.0f} to {gpp.max():.0f}), NPP "
        f"{npp.mean():.0f}.",
        "",
        f"![annual totals]({annual_fig})",
        "",
        "## The mean seasonal cycle",
        "",
        f"`pindor-plot seasonal outputs/{RUN}_transient`: the mean of each day of the year",
        "over the run's years, with the band of the 10th to 90th percentile, as the",
        "validation page draws it.",
        "",
        f"![seasonal cycle]({seasonal_fig})",
        "",
        "## Pools by year",
        "",
        f"`pindor-plot pools outputs/{RUN}_transient`: vegetation, litter and soil carbon",
        f"at the end of each year; in {years[-1]} {annual['vegc'][-1]:.2f}, "
        f"{annual['litrc'][-1]:.2f} and {annual['soilc'][-1]:.2f} kgC m-2.",
        "",
        f"![carbon pools]({pools_fig})",
        "",
        "## A spinup's way to the steady state",
        "",
        f"`pindor-plot spinup outputs/{RUN}_spinup`: the pools through the {len(spin['year'])}",
        "spinup years and the trend of soil carbon between successive 100-year means,",
        "against the steady-state criterion of 0.0005 kgC m-2 yr-1.",
        "",
        f"![spinup]({spinup_fig})",
        "",
        "## Each parameter of a study against each response",
        "",
        "`pindor-batch study.csv --dataset study.nc`, then `pindor-plot study study.nc",
        "--vars daily_gpp,daily_npp,proj_lai`: the leaf C:N (35 to 50) and the fraction",
        "of leaf N in Rubisco (0.025, 0.035) of each run against the mean of each",
        f"response over the run; the annual GPP ranges from {low:.0f} to {high:.0f} gC m-2",
        "yr-1 across the runs.",
        "",
        f"![study]({study_fig})",
        "",
    ]
    return "\n".join(lines)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("build", help="build directory holding pindor, pindor-export and "
                        "pindor-batch")
    parser.add_argument("--out", default=os.path.join(ROOT, "docs"),
                        help="directory of the page and figures (default: docs/)")
    parser.add_argument("--check", action="store_true",
                        help="regenerate in a temporary directory and compare with docs/")
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    if not args.check:
        os.makedirs(args.out, exist_ok=True)
        text = generate(build, args.out)
        with open(os.path.join(args.out, PAGE), "w") as f:
            f.write(text)
        print(f"Wrote {os.path.join(args.out, PAGE)} and its figures")
        return 0
    with tempfile.TemporaryDirectory() as tmp:
        fresh = generate(build, tmp).split("\n")
        drawn = sorted(f for f in os.listdir(tmp) if f.endswith(".png"))
    if page_is_current(ROOT, PAGE, fresh, "figures.py") != 0:
        return 1
    missing = [f for f in drawn if not os.path.isfile(os.path.join(ROOT, "docs", f))]
    if missing:
        print(f"docs/ lacks {', '.join(missing)}: regenerate with scripts/figures.py BUILD_DIR")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
