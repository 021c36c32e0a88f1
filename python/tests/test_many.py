"""Many runs at once: on eight threads they give what they give one after
another, and on a Dask cluster of two worker processes what they give
locally, as Results and as a table of annual variables; a failure raises or
is kept in its place."""

import logging
import unittest

import numpy as np
import xarray as xr

import pindor
from support import ExamplesDir

KINDS = ("daily", "monthly_average", "annual_average", "annual", "annual_text")
# Runs that differ in their constants, with a spinup and a failing run.
VALUES = [{"epc.leaf_cn": 30 + 2 * k, "epc.flnr": 0.03 + 0.001 * k} for k in range(14)]
SPINUP = {"time.spinup": 1, "time.maxspinyears": 10, "restart.write_restart": 1}
FAILING = {"epc.sla_ratio": 0}


def outputs(result):
    """Every output of a result as bytes (None for one that is off)."""
    raw = [result.raw(kind) for kind in KINDS]
    return [r if r is None or isinstance(r, str) else r.tobytes() for r in raw]


class Batches(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        with ExamplesDir():
            cls.base = pindor.read("enf_oakridge.ini", set={"time.simyears": 10})
            cls.base.met = cls.base.met  # the weather travels in memory
            cls.spinup = pindor.read("enf_oakridge_spinup.ini", set=SPINUP)
            cls.spinup.met = cls.spinup.met
        cls.runs = [cls.base.copy(set=v) for v in VALUES] + [cls.spinup]
        cls.alone = [run.run() for run in cls.runs]

    def assertSameResults(self, results, expected):
        self.assertEqual(len(results), len(expected))
        for i, (a, b) in enumerate(zip(results, expected)):
            self.assertEqual(a.messages, b.messages, f"run {i}")
            # Not assertEqual: its diff of megabytes of outputs takes minutes.
            for kind, x, y in zip(KINDS, outputs(a), outputs(b)):
                self.assertTrue(x == y, f"run {i}: the {kind} outputs differ")
            self.assertEqual(a.restart, b.restart, f"run {i}")

    def test_eight_threads_give_the_results_of_one(self):
        self.assertSameResults(pindor.run_many(self.runs, jobs=8), self.alone)
        self.assertSameResults(pindor.run_many(VALUES, base=self.base, jobs=8),
                               self.alone[:len(VALUES)])
        self.assertEqual(self.alone[-1].spinup_years, 297)

    def test_a_reduced_table_has_a_row_per_run_and_year(self):
        names = ["npp", "ann ET", "soilc"]
        table = pindor.run_many(self.runs[:3], jobs=8, reduce=names)
        self.assertEqual(dict(table.sizes), {"run": 3, "year": 10})
        self.assertEqual(table["year"].values.tolist(), list(range(1925, 1935)))
        for i, run in enumerate(self.runs[:3]):
            result = run.run(annual=["soilc"])
            np.testing.assert_array_equal(table["npp"][i], result.annual_text["ann NPP"])
            np.testing.assert_array_equal(table["et"][i], result.annual_text["ann ET"])
            np.testing.assert_array_equal(table["soilc"][i], result.annual["soilc"])
        # Named and with units as in annual.csv and the study dataset.
        self.assertEqual(table["soilc"].attrs["units"], "kg m-2")
        self.assertEqual(table["npp"].attrs["units"], "g m-2 yr-1")
        self.assertEqual(table["status"].values.tolist(), ["ok"] * 3)

    def test_the_parameters_set_are_coordinates_along_run(self):
        table = pindor.run_many(VALUES, base=self.base, jobs=4, reduce=["npp"])
        for name in VALUES[0]:
            coord = table[name.replace(".", "_")]
            self.assertEqual(coord.dims, ("run",))
            self.assertEqual(coord.attrs["pindor_parameter"], name)
            self.assertEqual(coord.values.tolist(),
                             [self.base.copy(set=v).params[name] for v in VALUES])
        self.assertIn(next(iter(VALUES[0])).replace(".", "_"), table["npp"].coords)

    def test_a_failure_raises_or_is_kept_in_its_place(self):
        runs = [self.runs[0], self.base.copy(set=FAILING), self.runs[1]]
        with self.assertRaises(pindor.RunError) as failed:
            pindor.run_many(runs, jobs=8)
        self.assertIn("ERROR at year 0\nERROR at yday 0", str(failed.exception))
        kept = pindor.run_many(runs, jobs=8, errors="keep")
        self.assertIsInstance(kept[1], pindor.RunError)
        self.assertSameResults([kept[0], kept[2]], self.alone[:2])
        table = pindor.run_many(runs, jobs=8, errors="keep", reduce=["ann NPP"])
        self.assertTrue(np.isnan(table["npp"][1]).all())
        self.assertEqual(table["status"].values.tolist(), ["ok", "failed", "ok"])
        self.assertEqual(table["message"].values.tolist(), ["", str(failed.exception), ""])

    def test_a_dask_cluster_of_two_workers_gives_the_local_results(self):
        from distributed import Client, LocalCluster

        with LocalCluster(n_workers=2, threads_per_worker=1, processes=True,
                          dashboard_address=None, silence_logs=logging.ERROR) as cluster, \
                Client(cluster) as client:
            self.assertEqual(len(client.scheduler_info()["workers"]), 2)
            self.assertSameResults(pindor.run_many(self.runs, client=client), self.alone)
            names = ["npp", "soilc"]
            xr.testing.assert_identical(
                pindor.run_many(self.runs[:4], client=client, reduce=names),
                pindor.run_many(self.runs[:4], jobs=2, reduce=names))
            # Tasks of several runs, the met days of each kind shared, give
            # what the runs give one by one, in their order, whatever the
            # tasks' sizes; a failure is kept in its place within its task.
            mixed = [self.runs[0], self.spinup, self.base.copy(set=FAILING)] + self.runs[1:6]
            expected = [self.alone[0], self.alone[-1], None] + self.alone[1:6]
            for chunk in (1, 3, 100):
                got = pindor.run_many(mixed, client=client, chunk=chunk, errors="keep")
                self.assertIsInstance(got[2], pindor.RunError, f"chunk {chunk}")
                del got[2]
                self.assertSameResults(got, expected[:2] + expected[3:])
            with self.assertRaises(ValueError):
                pindor.run_many(self.runs[:1], client=client, chunk=0)
            with self.assertRaises(pindor.RunError) as failed:
                pindor.run_many([self.base.copy(set=FAILING)], client=client)
            with self.assertRaises(pindor.RunError) as here:
                self.base.copy(set=FAILING).run()
            self.assertEqual(str(failed.exception), str(here.exception))


class DefaultWorkers(unittest.TestCase):
    """Without jobs=, run_many starts as many threads as the process may use."""

    def test_workers_follow_the_affinity_mask_and_slurm(self):
        import os
        import subprocess
        import sys

        code = "import pindor._pindor as p; print(p.default_workers())"
        env = {k: v for k, v in os.environ.items() if k != "SLURM_CPUS_PER_TASK"}
        first = str(min(os.sched_getaffinity(0)))
        one = subprocess.run(["taskset", "-c", first, sys.executable, "-c", code], env=env,
                             capture_output=True, text=True, check=True)
        self.assertEqual(one.stdout, "1\n")
        if len(os.sched_getaffinity(0)) >= 2:
            two = subprocess.run([sys.executable, "-c", code],
                                 env=dict(env, SLURM_CPUS_PER_TASK="2"),
                                 capture_output=True, text=True, check=True)
            self.assertEqual(two.stdout, "2\n")


class Progress(unittest.TestCase):
    """progress=True shows a bar on standard error and gives the same results."""

    def test_a_bar_counts_the_runs(self):
        import contextlib
        import io

        with ExamplesDir():
            base = pindor.read("enf_oakridge.ini", set={"time.simyears": 2})
            base.met = base.met
        runs = [base.copy(set=v) for v in VALUES[:5]]
        quiet = pindor.run_many(runs, jobs=3)
        for jobs in (1, 3):
            shown = io.StringIO()
            with contextlib.redirect_stderr(shown):
                results = pindor.run_many(runs, jobs=jobs, progress=True)
            self.assertIn("5/5", shown.getvalue())
            self.assertEqual([outputs(r) for r in results], [outputs(r) for r in quiet])


if __name__ == "__main__":
    unittest.main()
