"""The findings of the campaign on the Python package, each as it was found
(the comment of its test) and as it ends now."""

import os
import signal
import subprocess
import sys
import textwrap
import time
import unittest

import pindor
from support import EXAMPLES, ExamplesDir

# A run of many years with no binary output kept: it would run for minutes.
LONG_RUN = textwrap.dedent("""
    import sys, pindor
    run = pindor.read(sys.argv[1], set={"time.simyears": 200000})
    off = dict(daily=False, monthly=False, annual_average=False, annual=False)
    print("started", flush=True)
    try:
        if sys.argv[2] == "one":
            run.run(**off)
        else:
            pindor.run_many([run] * 6, jobs=2, **off)
    except KeyboardInterrupt:
        print("interrupted", flush=True)
""")


class Interrupts(unittest.TestCase):
    # Found: Ctrl-C during a 3.8 s run raised KeyboardInterrupt only when the
    # run ended, and run_many waited for its running runs. Now a run stops at
    # the start of its next simulated year (a few milliseconds), and
    # run_many cancels its running runs and starts no other.
    def test_ctrl_c_stops_a_run_and_run_many_at_once(self):
        for how in ("one", "many"):
            with self.subTest(how=how):
                child = subprocess.Popen(
                    [sys.executable, "-c", LONG_RUN, "enf_oakridge.ini", how],
                    stdout=subprocess.PIPE, text=True, cwd=EXAMPLES)
                self.assertEqual(child.stdout.readline(), "started\n")
                time.sleep(0.5)
                child.send_signal(signal.SIGINT)
                # Far sooner than the runs would end.
                out, _ = child.communicate(timeout=30)
                self.assertEqual(out, "interrupted\n")
                self.assertEqual(child.returncode, 0)

    def test_a_cancel_flag_set_from_another_thread_fails_the_run(self):
        import threading

        with ExamplesDir():
            run = pindor.read("enf_oakridge.ini", set={"time.simyears": 200000})
            cancel = pindor.Cancel()
            threading.Timer(0.2, cancel.set).start()
            with self.assertRaises(pindor.RunError) as cancelled:
                run.run(daily=False, monthly=False, annual_average=False, annual=False,
                        cancel=cancel)
        self.assertRegex(str(cancelled.exception),
                         r"^Error: the run was cancelled at the start of year \d+\n")


class Messages(unittest.TestCase):
    # Found: RunError's text started with "sum 1.0000000000" for a NaN
    # restart record, NaN met values or a carbon-balance failure, the real
    # error on its second line. Now its first line is the model's error.
    def test_a_run_errors_first_line_is_the_models_error(self):
        with ExamplesDir():
            run = pindor.read("enf_oakridge.ini")
            nan_met = run.copy()
            tmax = nan_met.met["tmax"].copy()
            tmax[10] = float("nan")
            nan_met.met["tmax"] = tmax
            record = bytearray(pindor.read("enf_oakridge_spinup.ini",
                                           set={"time.maxspinyears": 10}).run().restart)
            record[8:16] = b"\x00\x00\x00\x00\x00\x00\xf8\x7f"  # snowpack NaN
            cases = {
                "NaN restart record": (lambda: run.run(restart=bytes(record)),
                                       "Error in restart record from "),
                "NaN met value": (nan_met.run, "Error"),
                "carbon balance": (lambda: run.copy(set={"epc.sla_ratio": 0}).run(),
                                   "FATAL ERRROR: carbon balance error"),
            }
            for what, (call, first) in cases.items():
                with self.subTest(what):
                    with self.assertRaises(pindor.RunError) as failed:
                        call()
                    text = str(failed.exception)
                    self.assertTrue(text.startswith(first), text)
                    self.assertNotIn("sum 1.0000000000", text)
                    # The rest is the messages as the command line prints them.
                    self.assertTrue(failed.exception.messages.endswith(text + "\n"), text)


class Reading(unittest.TestCase):
    # Found: pindor.read("/path/to/examples/dbf_oakridge.ini") from another
    # directory returned a Run holding 57 of the 100 parameters (the epc file
    # was not found, and nothing said so) and failed only at run(); a wrong
    # met header-line count passed read(), and repr(run.met) then raised.
    # Now the names inside are taken from the init file's directory (or
    # base_dir), and read() fails at once, naming the path it looked for.
    def test_read_takes_names_from_the_init_files_directory_and_fails_at_once(self):
        with ExamplesDir() as d:
            os.chdir("outputs")  # anywhere but the examples
            run = pindor.read(os.path.join(d.path, "dbf_oakridge.ini"))
            self.assertEqual(run.base_dir, d.path)
            self.assertEqual(len(run.params), len(pindor.read("../dbf_oakridge.ini").params))
            run.run()
            self.assertEqual(pindor.read("../dbf_oakridge.ini", base_dir=d.path).params["epc.file"],
                             run.params["epc.file"])
            elsewhere = os.path.join(d.path, "outputs")
            cases = {
                "epc file from base_dir": (dict(base_dir=elsewhere),
                                           "Error: the epc file epc/dbf.epc cannot be read: "
                                           "No such file or directory; relative names are taken "
                                           f"from {elsewhere}, so the file looked for is "
                                           f"{elsewhere}/epc/dbf.epc"),
                "met header lines": (dict(set={"met.header_lines": 2}),
                                     "Error: the met file met/oakridge_2000_2010.mtc cannot be "
                                     "read: as 2 header lines and 11 years of days: "),
                "CO2 file": (dict(set={"co2.varco2": 1, "co2.file": "co2/none.txt"}),
                             "Error: the CO2 file co2/none.txt cannot be read: No such file"),
            }
            for what, (args, message) in cases.items():
                with self.subTest(what):
                    with self.assertRaises(pindor.RunError) as failed:
                        pindor.read("../dbf_oakridge.ini", **args)
                    self.assertTrue(str(failed.exception).startswith(message),
                                    str(failed.exception))


class Refusals(unittest.TestCase):
    # Found: run(daily=5) was taken as the code 5, and restart=bytes(584), a
    # record no run writes, was run from.
    def test_an_output_chosen_by_a_bare_number_and_a_record_of_zeros_are_refused(self):
        with ExamplesDir():
            run = pindor.read("enf_oakridge.ini")
            with self.assertRaises(pindor.RunError) as number:
                run.run(daily=5)
            self.assertIn("not 5 (the code 5 is [5])", str(number.exception))
            with self.assertRaises(pindor.RunError) as zeros:
                run.run(restart=bytes(584))
            self.assertIn("every value is 0", str(zeros.exception))


if __name__ == "__main__":
    unittest.main()
