#!/usr/bin/python3
"""Tests of tools/plot: it is run as a program, as its users run it."""

import os
import subprocess
import sys
import tempfile
import unittest

TOOL = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "tools", "plot")
PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"
USAGE = ("usage: plot FILE.csv --vars NAME[,NAME...] [--out PNG]\n"
         "       plot overview|annual|seasonal|pools|spinup DIR_OR_PREFIX [--out PNG]\n"
         "       plot study STUDY.nc [--vars NAME[,NAME...]] [--out PNG]\n")


def run(*args, cwd):
    p = subprocess.run(["/usr/bin/python3", TOOL, *args], cwd=cwd, capture_output=True, text=True)
    return p.returncode, p.stdout


def write_daily(path, names, years=2):
    with open(path, "w") as f:
        f.write(",".join(["year", "yday"] + names) + "\n")
        for y in range(years):
            for d in range(1, 366):
                f.write(",".join([str(1990 + y), str(d)] +
                                 [f"{0.001 * d * (i + 1):.9g}" for i in range(len(names))]) + "\n")


def write_annual(path, names, years=2):
    with open(path, "w") as f:
        f.write(",".join(["year"] + names) + "\n")
        for y in range(years):
            f.write(",".join([str(1990 + y)] + [f"{y + i + 0.5}" for i in range(len(names))]) + "\n")


DAILY = ["soilwater", "snowpack", "proj_lai", "daily_gpp", "daily_npp", "daily_nep"]
ANNUAL = ["vegc", "litrc", "soilc", "totalc"]


def is_png(path):
    with open(path, "rb") as f:
        return f.read(8) == PNG_SIGNATURE


class PlotVars(unittest.TestCase):
    def test_draws_selected_variables_of_each_kind_of_file(self):
        with tempfile.TemporaryDirectory() as d:
            write_daily(os.path.join(d, "r.dayout.csv"), DAILY)
            write_annual(os.path.join(d, "r.annout.csv"), ANNUAL)
            with open(os.path.join(d, "r.monavgout.csv"), "w") as f:
                f.write("year,month,soilwater\n" + "".join(f"1990,{m},{m}\n" for m in range(1, 13)))
            self.assertEqual(run("r.dayout.csv", "--vars", "proj_lai,daily_npp", cwd=d),
                             (0, "Wrote r.dayout.png\n"))
            self.assertTrue(is_png(os.path.join(d, "r.dayout.png")))
            self.assertEqual(run("r.annout.csv", "--vars", "vegc", "--out", "c.png", cwd=d),
                             (0, "Wrote c.png\n"))
            self.assertTrue(is_png(os.path.join(d, "c.png")))
            self.assertEqual(run("--vars", "soilwater", "r.monavgout.csv", cwd=d),
                             (0, "Wrote r.monavgout.png\n"))
            self.assertTrue(is_png(os.path.join(d, "r.monavgout.png")))

    def test_refusals_say_why_and_draw_nothing(self):
        with tempfile.TemporaryDirectory() as d:
            write_annual(os.path.join(d, "r.annout.csv"), ["vegc", "soilc"])
            with open(os.path.join(d, "bad.csv"), "w") as f:
                f.write("year,vegc\n1990,1.0\n1991\n")
            with open(os.path.join(d, "other.csv"), "w") as f:
                f.write("time,vegc\n0,1\n")
            cases = [
                (["r.annout.csv", "--vars", "vegc,npp,lai"],
                 "Error: r.annout.csv lacks npp, lai; it has vegc, soilc\n"),
                (["none.csv", "--vars", "vegc"],
                 "Error: cannot read none.csv: No such file or directory\n"),
                (["bad.csv", "--vars", "vegc"], "Error: bad.csv has a row that is not 2 numbers\n"),
                (["other.csv", "--vars", "vegc"],
                 "Error: other.csv is not a CSV file of pindor-export (a header row starting "
                 "with year, then records)\n"),
                (["r.annout.csv"], "Error: name the variables to draw with --vars\n" + USAGE),
                (["r.annout.csv", "--vars"], "Error: --vars needs a value\n" + USAGE),
                ([], "Error: give one CSV file, or a figure and its run or study\n" + USAGE),
                (["a.csv", "b.csv", "--vars", "x"],
                 "Error: give one CSV file, or a figure and its run or study\n" + USAGE),
                (["overview", "r", "--vars", "x"],
                 "Error: the overview figure takes no --vars\n" + USAGE),
            ]
            for args, output in cases:
                with self.subTest(args=args):
                    self.assertEqual(run(*args, cwd=d), (1, output))
            self.assertEqual(sorted(os.listdir(d)), ["bad.csv", "other.csv", "r.annout.csv"])

    def test_help_shows_examples(self):
        for arg in ("--help", "-h"):
            status, out = run(arg, cwd=".")
            self.assertEqual(status, 0)
            self.assertTrue(out.startswith("plot: draws the CSV files of pindor-export to PNG.\n"))
            self.assertIn("Examples:\n  pindor-export enf_oakridge.ini\n", out)
            self.assertIn("tools/plot overview examples/outputs/enf_oakridge", out)


class Overview(unittest.TestCase):
    def test_draws_a_run_from_its_prefix_or_its_directory(self):
        with tempfile.TemporaryDirectory() as d:
            os.mkdir(os.path.join(d, "out"))
            write_daily(os.path.join(d, "out", "run.dayout.csv"), DAILY)
            write_annual(os.path.join(d, "out", "run.annout.csv"), ANNUAL)
            self.assertEqual(run("overview", "out/run", cwd=d),
                             (0, "Wrote out/run.overview.png\n"))
            self.assertTrue(is_png(os.path.join(d, "out", "run.overview.png")))
            self.assertEqual(run("overview", "out", "--out", "o.png", cwd=d), (0, "Wrote o.png\n"))
            self.assertTrue(is_png(os.path.join(d, "o.png")))
            # Without the annual file, the annual averages give the pools by year.
            os.rename(os.path.join(d, "out", "run.annout.csv"),
                      os.path.join(d, "out", "run.annavgout.csv"))
            self.assertEqual(run("overview", "out", "--out", "a.png", cwd=d), (0, "Wrote a.png\n"))
            self.assertTrue(is_png(os.path.join(d, "a.png")))

    def test_names_what_it_needs_when_the_export_lacks_it(self):
        needs_daily = ("The overview figure needs proj_lai (code 509), daily_gpp (code 623), daily_npp "
                       "(code 620), soilwater (code 20), snowpack (code 21): add the missing codes "
                       "to the init file, run pindor and export again\n")
        needs_annual = ("The overview figure needs vegc (code 636), litrc (code 637), soilc (code 638): "
                        "add the missing codes to the init file, run pindor and export again\n")
        with tempfile.TemporaryDirectory() as d:
            self.assertEqual(run("overview", d, cwd=d),
                             (1, f"Error: {d} must hold the daily export of one run "
                                 "(NAME.dayout.csv); found none: give the prefix instead\n"))
            self.assertEqual(run("overview", "run", cwd=d),
                             (1, "Error: run.dayout.csv does not exist: run pindor-export first\n"))
            write_daily(os.path.join(d, "run.dayout.csv"), ["soilwater", "proj_lai", "daily_gpp"])
            self.assertEqual(run("overview", "run", cwd=d),
                             (1, "Error: run.dayout.csv lacks daily_npp, snowpack; it has "
                                 "soilwater, proj_lai, daily_gpp\n" + needs_daily))
            write_daily(os.path.join(d, "run.dayout.csv"), DAILY)
            self.assertEqual(run("overview", "run", cwd=d),
                             (1, "Error: neither run.annout.csv nor run.annavgout.csv exists: the "
                                 "overview needs vegc, litrc and soilc by year\n"))
            write_annual(os.path.join(d, "run.annout.csv"), ["vegc", "totalc"])
            self.assertEqual(run("overview", "run", cwd=d),
                             (1, "Error: run.annout.csv lacks litrc, soilc; it has vegc, totalc\n"
                                 + needs_annual))
            write_daily(os.path.join(d, "two.dayout.csv"), DAILY)
            self.assertEqual(run("overview", ".", cwd=d),
                             (1, "Error: . must hold the daily export of one run (NAME.dayout.csv); "
                                 "found run, two: give the prefix instead\n"))
            self.assertFalse([f for f in os.listdir(d) if f.endswith(".png")])


def write_annual_text(path, years=2):
    with open(path, "w") as f:
        f.write("Annual summary output from Pindor version 4.1.1\n" + "header\n" * 8 + "\n")
        f.write("  year  ann PRCP  ann Tavg   max LAI    ann ET    ann OF   ann NPP   ann NBP\n")
        for y in range(years):
            f.write(f"  {1990 + y}     130.9      14.5       2.4     {780 + y}.1     529.6"
                    "     783.9       5.0\n")


class RunFigures(unittest.TestCase):
    def test_each_figure_of_a_run_is_drawn_from_its_exports(self):
        with tempfile.TemporaryDirectory() as d:
            write_daily(os.path.join(d, "r.dayout.csv"), DAILY, years=3)
            write_annual(os.path.join(d, "r.annout.csv"), ANNUAL, years=3)
            write_annual_text(os.path.join(d, "r_ann.txt"), years=3)
            write_annual(os.path.join(d, "s.annout.csv"), ANNUAL, years=250)
            with open(os.path.join(d, "s.run.json"), "w") as f:
                f.write('{"spinup": true, "spinup_years": 250, "spinup_trend": 1e-05}')
            for figure, prefix in (("annual", "r"), ("seasonal", "r"), ("pools", "r"),
                                   ("spinup", "s")):
                with self.subTest(figure=figure):
                    self.assertEqual(run(figure, prefix, cwd=d),
                                     (0, f"Wrote {prefix}.{figure}.png\n"))
                    self.assertTrue(is_png(os.path.join(d, f"{prefix}.{figure}.png")))

    def test_refusals_name_what_is_missing(self):
        with tempfile.TemporaryDirectory() as d:
            write_daily(os.path.join(d, "r.dayout.csv"), ["daily_gpp", "daily_npp"])
            write_daily(os.path.join(d, "q.dayout.csv"), DAILY)
            write_annual(os.path.join(d, "n.annout.csv"), ANNUAL)
            with open(os.path.join(d, "n.run.json"), "w") as f:
                f.write('{"spinup": false}')
            cases = [
                (["annual", "r"], "Error: r.dayout.csv lacks daily_nep; it has daily_gpp, "
                 "daily_npp\nThe annual figure needs daily_gpp (code 623), daily_npp (code 620), "
                 "daily_nep (code 621): add the missing codes to the init file, run pindor and "
                 "export again\n"),
                (["annual", "q"], "Error: cannot read q_ann.txt: No such file or directory\n"),
                (["spinup", "n"], "Error: n.run.json is the record of a normal run, not a spinup\n"),
                (["study", "r.dayout.csv"], None),
            ]
            for args, output in cases:
                with self.subTest(args=args):
                    status, out = run(*args, cwd=d)
                    self.assertEqual(status, 1)
                    if output is not None:
                        self.assertEqual(out, output)
                    else:
                        self.assertTrue(out.startswith("Error: cannot read r.dayout.csv"), out)
            self.assertFalse([f for f in os.listdir(d) if f.endswith(".png")])


class StudyFigure(unittest.TestCase):
    def test_each_parameter_against_each_response(self):
        import numpy as np
        import xarray as xr

        with tempfile.TemporaryDirectory() as d:
            runs, days = 6, 10
            cn = xr.Variable("run", np.linspace(30, 50, runs),
                             {"pindor_parameter": "epc.leaf_cn", "pindor_units": "kgC kgN-1"})
            same = xr.Variable("run", np.full(runs, 0.03), {"pindor_parameter": "epc.flnr"})
            gpp = xr.Variable(("time", "run"), np.ones((days, runs)) * np.arange(runs),
                              {"pindor_code": 623, "units": "kg m-2 d-1"})
            xr.Dataset({"daily_gpp": gpp}, coords={"epc_leaf_cn": cn, "epc_flnr": same}).to_netcdf(
                os.path.join(d, "s.nc"))
            self.assertEqual(run("study", "s.nc", cwd=d), (0, "Wrote s.study.png\n"))
            self.assertTrue(is_png(os.path.join(d, "s.study.png")))
            self.assertEqual(run("study", "s.nc", "--vars", "npp", cwd=d),
                             (1, "Error: s.nc lacks npp; it has daily_gpp\n"))


if __name__ == "__main__":
    unittest.main(verbosity=1)
