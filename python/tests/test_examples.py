"""The Python examples of examples/python run, with small sizes, on a copy of
the bundled examples, and give what their own runs give."""

import contextlib
import importlib.util
import io
import os
import unittest

import numpy as np

import pindor
from support import EXAMPLES, ExamplesDir


def example(name):
    path = os.path.join(EXAMPLES, "python", name + ".py")
    found = importlib.util.spec_from_file_location(name, path)
    module = importlib.util.module_from_spec(found)
    found.loader.exec_module(module)
    return module


def quietly(main, *args):
    """What main returns and what it prints."""
    out = io.StringIO()
    with contextlib.redirect_stdout(out):
        value = main(list(args))
    return value, out.getvalue()


class Examples(unittest.TestCase):
    def test_sensitivity_indices_of_npp_et_and_soil_carbon(self):
        sensitivity = example("sensitivity")
        with ExamplesDir():
            indices, printed = quietly(sensitivity.main, "--samples", "4", "--years", "3")
        self.assertIn("Sobol indices from 32 runs of 3 years", printed)
        self.assertEqual(sorted(indices), sorted(sensitivity.OUTPUTS))
        for s1, st in indices.values():
            self.assertEqual((len(s1), len(st)), (6, 6))
            self.assertTrue(np.isfinite(s1).all() and np.isfinite(st).all())
        # The estimators on a function of known indices: f = x1 + 2 x2 on
        # uniform inputs has S1 = ST = 1/5 and 4/5.
        x = np.random.default_rng(1).random((2, 20000, 2))
        a, b = x
        ab = np.stack([np.column_stack([b[:, 0], a[:, 1]]), np.column_stack([a[:, 0], b[:, 1]])])
        f = lambda m: m[..., 0] + 2 * m[..., 1]  # noqa: E731
        s1, st = sensitivity.sobol_indices(f(a), f(b), f(ab))
        np.testing.assert_allclose(s1, [0.2, 0.8], atol=0.02)
        np.testing.assert_allclose(st, [0.2, 0.8], atol=0.02)

    def test_calibration_by_spinup_and_transient_runs(self):
        calibration = example("calibration")
        with ExamplesDir():
            (best, fit), printed = quietly(calibration.main, "--evaluations", "3",
                                           "--spinup-years", "1")
        self.assertEqual(sorted(best), sorted(calibration.CONSTANTS))
        self.assertLessEqual(fit.nfev, 4)
        self.assertEqual(printed.count("misfit"), fit.nfev + 1)
        table = pindor.parameters()
        for name, value in best.items():
            self.assertTrue(table.loc[name, "min"] <= value <= table.loc[name, "max"], name)

    def test_many_sites_on_a_dask_cluster_equal_their_chains_run_here(self):
        many_sites = example("many_sites")
        with ExamplesDir():
            table, printed = quietly(many_sites.main, "--workers", "2", "--spinup-years", "1")
            values = many_sites.site_values(*many_sites.SITES[0][1:])
            spinup = pindor.read("c3grass_hamilton_spinup.ini",
                                 set={**values, "time.maxspinyears": 1}).run()
            here = pindor.read("c3grass_hamilton_transient.ini", set=values).run(
                restart=spinup.restart, annual=["soilc"])
        self.assertEqual(dict(table.sizes), {"run": 3, "year": 50})
        self.assertEqual(table["site"].values.tolist(), [s[0] for s in many_sites.SITES])
        np.testing.assert_array_equal(table["npp"][0], here.annual_text["ann NPP"])
        np.testing.assert_array_equal(table["soilc"][0], here.annual["soilc"])
        self.assertIn("Hamilton, Victoria", printed)


if __name__ == "__main__":
    unittest.main()
