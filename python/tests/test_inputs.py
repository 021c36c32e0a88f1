"""The inputs of a run from Python: parameters by name with the command
line's refusals, the weather as replaceable columns, annual series in place
of files, the selection of outputs, copies and pickles that are independent
values, and failures that raise RunError with the model's exact messages and
leave the interpreter able to run again."""

import os
import pickle
import unittest

import numpy as np

import pindor
from support import ExamplesDir, OutputsTestCase, command_line, set_args

SHORT = {"time.simyears": 4}


class Parameters(unittest.TestCase):
    def test_a_mapping_of_the_values_the_model_reads(self):
        with ExamplesDir():
            run = pindor.read("enf_oakridge.ini")
        p = run.params
        self.assertEqual(len(p), 100)
        self.assertEqual(list(p)[:2], ["met.file", "met.header_lines"])
        cases = [("epc.leaf_cn", 45.0), ("time.metyears", 11), ("output.dodaily", 1),
                 ("met.file", "met/oakridge_2000_2010.mtc"),
                 ("output.annual_codes", [636, 637, 638, 639, 545])]
        for name, value in cases:
            self.assertEqual((p[name], type(p[name])), (value, type(value)), name)
        p["epc.leaf_cn"] = 0.1 + 0.2
        self.assertEqual(p["epc.leaf_cn"], 0.1 + 0.2)
        self.assertIn("epc.leaf_cn", p)
        self.assertNotIn("epc.leaf_cnn", p)
        self.assertIsNone(p.get("epc.leaf_cnn"))
        table = pindor.parameters()
        self.assertEqual(table.loc["epc.leaf_cn", "unit"], "kgC kgN-1")
        self.assertEqual((table.loc["epc.leaf_cn", "min"], table.loc["epc.leaf_cn", "max"]),
                         (15.0, 60.0))
        self.assertEqual(p.table().loc["epc.leaf_cn", "value"], "0.30000000000000004")

    def test_refusals_are_the_command_lines_errors(self):
        with ExamplesDir():
            for name, value in (("epc.leaf_cnn", "3"), ("epc.leaf_cn", "abc"),
                                ("time.metyears", "2.5"), ("output.prefix", "a b")):
                status, _, stderr = command_line("enf_oakridge.ini", "--set", f"{name}={value}")
                self.assertEqual(status, 1)
                with self.assertRaises(pindor.RunError) as by_read:
                    pindor.read("enf_oakridge.ini", set={name: value})
                self.assertEqual(str(by_read.exception) + "\n", stderr)
                run = pindor.read("enf_oakridge.ini")
                with self.assertRaises(pindor.RunError) as by_params:
                    run.params[name] = value
                self.assertEqual(str(by_params.exception) + "\n", stderr)
            # A line the run would not read is refused when the run starts.
            status, _, stderr = command_line("enf_oakridge.ini", "--set", "co2.file=x.txt")
            run = pindor.read("enf_oakridge.ini")
            run.params["co2.file"] = "x.txt"
            with self.assertRaises(pindor.RunError) as at_start:
                run.run()
            self.assertEqual(str(at_start.exception) + "\n", stderr)
            with self.assertRaises(pindor.ParameterError):
                run.params["epc.nope"]
            with self.assertRaises(KeyError):
                run.params["epc.nope"]
            with self.assertRaises(pindor.RunError) as missing:
                pindor.read("no_such.ini")
            self.assertEqual(str(missing.exception), "Error: the initialization file no_such.ini "
                             "cannot be read: No such file or directory")


class Failures(OutputsTestCase):
    def test_a_failed_run_raises_the_models_messages_and_the_next_run_succeeds(self):
        with ExamplesDir():
            broken = {"epc.sla_ratio": 0, "output.prefix": "outputs/x"}
            status, stdout, _ = command_line("enf_oakridge.ini", *set_args(broken))
            self.assertEqual(status, 1)
            self.assertIn("ERROR at year 0\nERROR at yday 0\n", stdout)
            with self.assertRaises(pindor.RunError) as failed:
                pindor.read("enf_oakridge.ini", set=broken).run()
            # The messages from the model's error on; all of them kept.
            self.assertTrue(stdout.endswith(str(failed.exception) + "\n"), stdout)
            self.assertTrue(str(failed.exception).startswith("FATAL ERRROR: carbon balance"))
            self.assertEqual(failed.exception.messages, stdout)
            self.assertEqual(failed.exception.result.status, 1)

            self.assertEqual(command_line("enf_oakridge.ini")[0], 0)
            self.assertOutputsEqualFiles(pindor.read("enf_oakridge.ini").run(),
                                         "outputs/enf_oakridge")


class Weather(OutputsTestCase):
    def test_the_met_columns_and_units_are_the_models_table(self):
        table = pindor._pindor.met_columns()
        units = {"year": "year", "yday": "day of year", "tmax": "deg C", "tmin": "deg C",
                 "tday": "deg C", "prcp": "cm", "vpd": "Pa", "swavgfd": "W m-2", "dayl": "s"}
        self.assertEqual([(c["position"], c["name"], c["unit"]) for c in table],
                         [(k + 1, name, unit) for k, (name, unit) in enumerate(units.items())])
        self.assertEqual(pindor.MET_COLUMNS, tuple(units))
        self.assertEqual(pindor.MET_UNITS, units)
        # The columns of the met files that pindor-met writes, and of the days read.
        with ExamplesDir():
            with open("met/oakridge_2000_2010.mtc") as f:
                header = [next(f) for _ in range(4)]
            met = pindor.read("enf_oakridge.ini").met
            whole = {name: np.issubdtype(met[name].dtype, np.integer) for name in met}
        self.assertEqual(header[2].split()[1:], list(pindor.MET_COLUMNS))
        self.assertEqual(header[3].split()[1:], [c["file_unit"] for c in table])
        self.assertEqual(whole, {c["name"]: c["type"] == "int" for c in table})

    def test_met_columns_replaced_in_memory_equal_the_file_so_changed(self):
        with ExamplesDir():
            run = pindor.read("enf_oakridge.ini", set=SHORT)
            met = run.met
            self.assertEqual(met.days, 11 * 365)
            self.assertEqual(list(met), list(pindor.MET_COLUMNS))
            self.assertEqual(met["yday"][:3].tolist(), [1, 2, 3])
            with self.assertRaises(ValueError):
                met["tmax"][0] = 99.0  # the arrays are read-only views
            # A column scaled in memory equals the model's own scalar.
            prcp = met["prcp"] * 1.1
            run.met["prcp"] = prcp
            status, stdout, _ = command_line("enf_oakridge.ini", *set_args(
                {**SHORT, "climate.s_prcp": 1.1, "output.prefix": "outputs/wet"}))
            self.assertEqual(status, 0, stdout)
            self.assertOutputsEqualFiles(run.run(), "outputs/wet")
            # Two years of the weather as a structured array: two met years.
            table = pindor.read("enf_oakridge.ini").met.to_numpy()[: 2 * 365]
            two = pindor.read("enf_oakridge.ini", set=SHORT)
            two.met = table
            self.assertEqual(two.params["time.metyears"], 2)
            status, stdout, _ = command_line("enf_oakridge.ini", *set_args(
                {**SHORT, "time.metyears": 2, "output.prefix": "outputs/two"}))
            self.assertEqual(status, 0, stdout)
            self.assertOutputsEqualFiles(two.run(), "outputs/two")

    def test_an_edited_met_file_is_read_again(self):
        with ExamplesDir():
            name = "met/oakridge_2000_2010.mtc"
            first = pindor.read("enf_oakridge.ini").met["tmax"][0]
            with open(name) as f:
                lines = f.read().splitlines(keepends=True)
            fields = lines[4].split()
            fields[2] = "33.25"  # the first day's tmax
            lines[4] = " ".join(fields) + "\n"
            with open(name, "w") as f:
                f.writelines(lines)
            again = pindor.read("enf_oakridge.ini").met["tmax"][0]
        self.assertEqual((first != 33.25, again), (True, 33.25))

    def test_a_met_day_the_model_refuses_fails_as_in_a_file(self):
        with ExamplesDir():
            with open("met/oakridge_2000_2010.mtc") as f:
                lines = f.read().splitlines(keepends=True)
            fields = lines[6].split()
            fields[5] = "-1.0"  # the precipitation of the third day
            lines[6] = " ".join(fields) + "\n"
            with open("met/edited.mtc", "w") as f:
                f.writelines(lines)
            status, stdout, _ = command_line("enf_oakridge.ini", "--set",
                                             "met.file=met/edited.mtc")
            self.assertEqual(status, 1)
            run = pindor.read("enf_oakridge.ini")
            prcp = run.met["prcp"].copy()
            prcp[2] = -1.0
            run.met["prcp"] = prcp
            with self.assertRaises(pindor.RunError) as failed:
                run.run()
            self.assertTrue(stdout.endswith(str(failed.exception) + "\n"), stdout)
            self.assertTrue(str(failed.exception).startswith("Error: precipitation of met day 3"))

    def test_met_tables_that_are_not_whole_years_of_days_are_refused(self):
        with ExamplesDir():
            run = pindor.read("enf_oakridge.ini")
            days = dict(run.met)
        cases = [
            ({**days, "tmax": days["tmax"][:-1]},
             "Error: the met columns are not of one length: year 4015, yday 4015, tmax 4014"),
            ({k: v[:400] for k, v in days.items()},
             "Error: the met days hold 400 days, not a whole number of 365-day years"),
            ({**days, "rain": days["prcp"]},
             "Error: the met days have no column 'rain'; the columns are year, yday, tmax, "
             "tmin, tday, prcp, vpd, swavgfd, dayl"),
            ({k: v for k, v in days.items() if k != "dayl"},
             "Error: the met days need the columns tmax, tmin, prcp, vpd, swavgfd, dayl; "
             "missing: dayl"),
            ({**days, "yday": days["yday"] + 0.5},
             "Error: the met column yday holds a value that is not a whole number"),
        ]
        for table, message in cases:
            with self.assertRaises(pindor.RunError) as refused:
                run.met = table
            self.assertTrue(str(refused.exception).startswith(message), str(refused.exception))


class Series(OutputsTestCase):
    def test_annual_series_in_memory_equal_the_files(self):
        with ExamplesDir():
            with open("ndep.txt", "w") as f:
                f.writelines(f"{1975 + k} {0.0008 + 0.00001 * k}\n" for k in range(50))
            status, stdout, _ = command_line("c3grass_hamilton.ini", *set_args(
                {"ndep.doramp": 1, "ndep.file": "ndep.txt", "output.prefix": "outputs/ndep"}))
            self.assertEqual(status, 0, stdout)
            run = pindor.read("c3grass_hamilton.ini")
            # The CO2 file's own values, as a series.
            run.co2 = np.loadtxt("co2/co2_1975_2024.txt")[:, 1]
            run.ndep = [0.0008 + 0.00001 * k for k in range(50)]
            self.assertEqual(run.params["ndep.doramp"], 1)
            os.remove("co2/co2_1975_2024.txt")
            self.assertOutputsEqualFiles(run.run(), "outputs/ndep")


class Values(OutputsTestCase):
    def test_copies_and_pickles_are_independent_and_carry_what_the_run_reads(self):
        with ExamplesDir():
            self.assertEqual(command_line("enf_oakridge_spinup.ini")[0], 0)
            transient = pindor.read("enf_oakridge_transient.ini")
            copy = transient.copy(set={"epc.leaf_cn": 50})
            copy.met["tmax"] = copy.met["tmax"] + 1.0
            self.assertEqual(transient.params["epc.leaf_cn"], 45.0)
            self.assertIsNone(transient._inputs.met())
            expected = transient.run()
            sent = pickle.dumps(transient)
        # The examples are gone: the pickle holds the met days, the CO2 file
        # and the restart file that the run reads.
        again = pickle.loads(sent)
        result = again.run()
        for kind in ("daily", "monthly_average", "annual_average", "annual"):
            self.assertEqual(result.raw(kind).tobytes(), expected.raw(kind).tobytes(), kind)
        self.assertEqual(result.raw("annual_text"), expected.raw("annual_text"))
        self.assertEqual(result.daily.attrs, expected.daily.attrs)
        self.assertEqual(pickle.loads(pickle.dumps(result)).annual_text.equals(
            expected.annual_text), True)


class Selection(unittest.TestCase):
    def test_outputs_chosen_by_name_show_their_variables(self):
        with ExamplesDir():
            run = pindor.read("enf_oakridge.ini", set=SHORT)
            run.met = run.met  # the weather in memory: no file is needed below
        full = run.run()
        chosen = run.run(daily=["daily_npp", 509], monthly="soilc", annual=["summary.vegc"])
        self.assertEqual(chosen.codes("daily"), [620, 509, 638, 20, 623, 621, 626, 43, 307, 21])
        def variables(ds):
            return [name for name in ds.data_vars if "pindor_code" in ds[name].attrs]

        self.assertEqual(variables(chosen.daily), ["daily_npp", "proj_lai"])
        self.assertEqual(variables(chosen.monthly), ["soilc"])
        self.assertEqual(variables(chosen.annual_average), variables(full.annual_average))
        np.testing.assert_array_equal(chosen.daily["daily_npp"], full.daily["daily_npp"])
        self.assertEqual(chosen.codes("annual"), [636])
        off = run.run(daily=False, monthly=[], annual_average=None, annual=True)
        self.assertEqual((off.daily, off.monthly), (None, None))
        self.assertEqual(off.codes("annual"), full.codes("annual"))
        with self.assertRaises(pindor.RunError) as unknown:
            run.run(daily=["daily_nppp"])
        self.assertEqual(str(unknown.exception), "Error: unknown output variable 'daily_nppp'; "
                         "the closest names are daily_npp, daily_nep, daily_nbp")
        # The selection changes that run only.
        self.assertEqual(run.params["output.daily_codes"], full.codes("daily"))


if __name__ == "__main__":
    unittest.main()
