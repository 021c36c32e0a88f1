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
         "       plot overview DIR_OR_PREFIX [--out PNG]\n")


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


DAILY = ["soilwater", "snowpack", "proj_lai", "daily_gpp", "daily_npp"]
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
                ([], "Error: give one CSV file, or overview and a run\n" + USAGE),
                (["a.csv", "b.csv", "--vars", "x"],
                 "Error: give one CSV file, or overview and a run\n" + USAGE),
                (["overview", "r", "--vars", "x"], "Error: the overview takes no --vars\n" + USAGE),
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
        needs_daily = ("The overview needs proj_lai (code 509), daily_gpp (code 623), daily_npp "
                       "(code 620), soilwater (code 20), snowpack (code 21): add the missing codes "
                       "to the init file, run pindor and export again\n")
        needs_annual = ("The overview needs vegc (code 636), litrc (code 637), soilc (code 638): "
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


if __name__ == "__main__":
    unittest.main(verbosity=1)
