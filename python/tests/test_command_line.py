"""Runs from Python equal the command line's: the output files byte for byte,
the restart record and the messages, for the bundled examples and their
spinup and restarted transient chains, with values set by name as --set sets
them; the Datasets equal pindor-export's NetCDF files as xarray reads them;
nothing is printed unless asked."""

import os
import subprocess
import sys
import unittest

import pindor
from support import (PINDOR_EXPORT, ExamplesDir, OutputsTestCase, command_line,
                     set_args)

SITES = ("enf_oakridge", "dbf_oakridge", "c3grass_hamilton")


class BundledExamples(OutputsTestCase):
    def test_normal_runs_equal_the_files_of_the_command_line(self):
        with ExamplesDir():
            for site in SITES:
                status, stdout, _ = command_line(f"{site}.ini")
                self.assertEqual(status, 0, stdout)
                result = pindor.read(f"{site}.ini").run()
                self.assertEqual(result.messages, stdout)
                self.assertEqual(result.warnings, "")
                self.assertIsNone(result.spinup_years)
                self.assertOutputsEqualFiles(result, f"outputs/{site}", where=site)

    def test_spinups_then_restarted_transient_runs_equal_the_command_lines_chain(self):
        with ExamplesDir() as d:
            for site in SITES:
                for stage in ("spinup", "transient"):
                    status, stdout, _ = command_line(f"{site}_{stage}.ini")
                    self.assertEqual(status, 0, stdout)
                spinup = pindor.read(f"{site}_spinup.ini").run()
                self.assertEqual(spinup.restart, d.file(f"outputs/{site}_spinup.rst"))
                self.assertGreater(spinup.spinup_years, 0)
                self.assertTrue(spinup.spinup_converged)
                self.assertLess(abs(spinup.spinup_soilc_trend), spinup.spinup_tolerance)
                self.assertEqual((spinup.dead_stand, spinup.diagnostics), (False, []))
                self.assertIn(f"SPINUP: number of years = {spinup.spinup_years}\n",
                              spinup.messages)
                self.assertOutputsEqualFiles(spinup, f"outputs/{site}_spinup",
                                             kinds=("annual", "annual_text"), where=site)
                # The transient run starts from the record in memory, not
                # from the file its init file names.
                os.remove(f"outputs/{site}_spinup.rst")
                transient = pindor.read(f"{site}_transient.ini")
                transient.restart = spinup.restart
                self.assertOutputsEqualFiles(transient.run(), f"outputs/{site}_transient",
                                             where=site)

    def test_a_semi_analytic_spinup_equals_the_command_lines_and_says_how_it_ran(self):
        with ExamplesDir() as d:
            init = "c3grass_hamilton_spinup.ini"
            status, stdout, _ = command_line(init, "--spinup-method", "semi-analytic")
            self.assertEqual(status, 0, stdout)
            spinup = pindor.read(init).run(spinup="semi-analytic")
            self.assertEqual(spinup.messages, stdout)
            self.assertEqual(spinup.restart, d.file("outputs/c3grass_hamilton_spinup.rst"))
            self.assertEqual(spinup.spinup_method, "semi-analytic")
            self.assertIsNone(spinup.spinup_fallback)
            phases = spinup.spinup_phase_years
            self.assertEqual(phases["passes"] + phases["blocks"], spinup.spinup_years)
            self.assertGreater(phases["passes"], 0)
            with self.assertRaisesRegex(pindor.RunError, "spinup run only"):
                pindor.read("c3grass_hamilton.ini").run(spinup="semi-analytic")
            with self.assertRaises(ValueError):
                pindor.read(init).run(spinup="fast")


class ValuesByName(OutputsTestCase):
    # Each as the command line's --set and as the Python value that means it.
    CASES = [
        ({"epc.leaf_cn": "35", "site.lat": "-36"}, {"epc.leaf_cn": 35, "site.lat": -36.0}),
        ({"epc.flnr": "0.30000000000000004", "climate.s_tmax": "1.5"},
         {"epc.flnr": 0.1 + 0.2, "climate.s_tmax": 1.5}),
        ({"output.daily_codes": "620,509,638", "output.dodaily": "1"},
         {"output.daily_codes": ["daily_npp", "epv.proj_lai", 638], "output.dodaily": True}),
        ({"cstate.soil4c": "3.25", "wstate.soilwater_proportion": "0.8"},
         {"cstate.soil4c": 3.25, "wstate.soilwater_proportion": 0.8}),
    ]

    def test_values_set_by_name_equal_the_command_lines_set(self):
        short = {"time.simyears": "5"}
        with ExamplesDir():
            for i, (cli, python) in enumerate(self.CASES):
                prefix = f"outputs/set{i}"
                args = set_args({**cli, **short, "output.prefix": prefix})
                status, stdout, _ = command_line("dbf_oakridge.ini", *args)
                self.assertEqual(status, 0, stdout)
                by_read = pindor.read("dbf_oakridge.ini", set={**python, "time.simyears": 5})
                by_params = pindor.read("dbf_oakridge.ini")
                by_params.params.update({**python, "time.simyears": 5})
                for run in (by_read, by_params):
                    self.assertOutputsEqualFiles(run.run(), prefix, where=str(cli))


@unittest.skipUnless(PINDOR_EXPORT, "pindor-export is not built")
class DatasetsOfTheExport(unittest.TestCase):
    def assertSameDataset(self, exported_file, dataset):
        import xarray as xr

        with xr.open_dataset(exported_file) as exported:
            exported = exported.load()
        for ds in (exported, dataset):
            ds.attrs.pop("history")
            ds.attrs.pop("binary_output", None)
            ds.attrs.pop("pindor_run_record", None)  # the export's record of the run on disk
        xr.testing.assert_identical(exported, dataset)

    def test_to_convention_gives_the_files_of_the_pecan_export(self):
        codes = "623,620,624,625,626,621,509,636,637,638,43,38,42,40"
        settings = {"output.daily_codes": codes, "output.prefix": "outputs/pecan",
                    "time.simyears": "3"}
        args = [a for name, value in settings.items() for a in ("--set", f"{name}={value}")]
        with ExamplesDir():
            self.assertEqual(command_line("c3grass_hamilton.ini", *args)[0], 0)
            export = subprocess.run([PINDOR_EXPORT, "c3grass_hamilton.ini", *args,
                                     "--convention", "pecan"], capture_output=True, text=True)
            self.assertEqual(export.returncode, 0, export.stdout)
            daily = pindor.read("c3grass_hamilton.ini", set=settings).run().daily
            years = pindor.to_convention(daily, "pecan")
            self.assertEqual(len(years), 3)
            import numpy as np
            import xarray as xr

            for year, ds in years.items():
                with xr.open_dataset(f"outputs/pecan_pecan/{year:04d}.nc") as exported:
                    self.assertEqual(sorted(ds.data_vars), sorted(exported.data_vars))
                    for name in ds.data_vars:
                        if "pindor_derivation" not in ds[name].attrs:
                            continue
                        np.testing.assert_array_equal(ds[name].values, exported[name].values,
                                                      f"{year} {name}")
                        self.assertEqual(ds[name].attrs["units"], exported[name].attrs["units"])
                    np.testing.assert_array_equal(ds.time.values, exported.time.values)

    def test_datasets_are_laid_out_as_the_netcdf_export(self):
        with ExamplesDir():
            for init in ("c3grass_hamilton.ini", "enf_oakridge_spinup.ini"):
                self.assertEqual(command_line(init)[0], 0)
                export = subprocess.run([PINDOR_EXPORT, init, "--format", "netcdf"],
                                        capture_output=True, text=True)
                self.assertEqual(export.returncode, 0, export.stdout)
                result = pindor.read(init).run()
                prefix = "outputs/" + init.removesuffix(".ini")
                for attribute, suffix in (("daily", ".dayout"), ("monthly", ".monavgout"),
                                          ("annual_average", ".annavgout"),
                                          ("annual", ".annout")):
                    dataset = getattr(result, attribute)
                    if os.path.exists(prefix + suffix):
                        self.assertSameDataset(prefix + suffix + ".nc", dataset)
                    else:
                        self.assertIsNone(dataset, attribute)


class StandardOutput(unittest.TestCase):
    SCRIPT = ("import pindor, sys\n"
              "run = pindor.read('enf_oakridge.ini', set={'output.onscreen': 1, "
              "'time.simyears': 3})\n"
              "run.run(echo=len(sys.argv) > 1)\n"
              "try:\n"
              "    run.run(annual_average=False, restart=b'short')\n"
              "except pindor.RunError:\n"
              "    pass\n")

    def test_nothing_is_printed_unless_echo_asks_for_the_messages(self):
        with ExamplesDir():
            status, cli, _ = command_line("enf_oakridge.ini", *set_args(
                {"output.onscreen": 1, "time.simyears": 3}))
            self.assertEqual(status, 0)
            self.assertIn("Year:   1927\n", cli)
            for echo, expected in (([], ""), (["echo"], cli)):
                p = subprocess.run([sys.executable, "-c", self.SCRIPT, *echo],
                                   capture_output=True, text=True, env=os.environ)
                self.assertEqual(p.returncode, 0, p.stderr)
                self.assertEqual((p.stdout, p.stderr), (expected, ""))


class DeadStand(unittest.TestCase):
    def test_a_pasture_that_dies_in_its_spinup_says_so(self):
        # The Hamilton pasture on the weather of Roma dies in its sixth year;
        # its spinup converges on the dead stand.
        with ExamplesDir():
            r = pindor.read("c3grass_hamilton_spinup.ini",
                            set={"met.file": "met/roma_2020_2024.mtc",
                                 "site.lat": "-26.5477",
                                 "output.prefix": "outputs/roma"}).run(files=True)
            self.assertEqual(r.status, 0)
            self.assertTrue(r.dead_stand)
            self.assertTrue(r.spinup_converged)
            self.assertEqual(r.diagnostics, ["dead_stand"])
            self.assertIn("warning: dead stand: the vegetation carbon stayed at or below 0 "
                          "from spinup year 6 ", r.warnings)
            self.assertIn("the steady state the spinup reached is that of a dead stand",
                          r.warnings)
            self.assertTrue(r.run_record["dead_stand"])

if __name__ == "__main__":
    unittest.main()
