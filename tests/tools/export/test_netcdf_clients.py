#!/usr/bin/python3
"""The NetCDF files of pindor-export as the field's own tools read them.

A new user's path: the deciduous example, shortened to 20 years, is run and
exported, and its files are read with udunits2, CDO, NCO and xarray. The
values that the tools give back are checked against the run's binary files.
A study of three runs of it goes through pindor-batch into one dataset, which
the same tools read, and which goes to Zarr and back unchanged.

usage: test_netcdf_clients.py PINDOR PINDOR_EXPORT EXAMPLES_DIR PINDOR_BATCH
"""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

import cftime
import netCDF4
import numpy as np
import xarray as xr

PINDOR, PINDOR_EXPORT, EXAMPLES, PINDOR_BATCH = [os.path.abspath(a) for a in sys.argv[1:5]]
INIT = "dbf_oakridge.ini"
DAYS = 365
YEARS = 20
LAT, LON = 36.0133, -84.2625


def run(*args, cwd):
    p = subprocess.run(list(args), cwd=cwd, capture_output=True, text=True)
    return p.returncode, p.stdout, p.stderr


def shortened_examples(tmp):
    """A copy of the examples in tmp whose deciduous run lasts YEARS years."""
    examples = os.path.join(tmp, "examples")
    shutil.copytree(EXAMPLES, examples, ignore=shutil.ignore_patterns("outputs"))
    os.mkdir(os.path.join(examples, "outputs"))
    init = os.path.join(examples, INIT)
    with open(init) as f:
        text = f.read()
    years = "100           (int) number of simulation years"
    assert years in text
    with open(init, "w") as f:
        f.write(text.replace(years, f"{YEARS}            (int) number of simulation years"))
    return examples


def daily_codes(init_path):
    """The codes of the DAILY_OUTPUT block of an initialization file."""
    with open(init_path) as f:
        lines = f.read().splitlines()
    at = next(i for i, line in enumerate(lines) if line.split()[:1] == ["DAILY_OUTPUT"])
    count = int(lines[at + 1].split()[0])
    return [int(line.split()[0]) for line in lines[at + 2:at + 2 + count]]


class InTemporaryDirectory(unittest.TestCase):
    """Files made in cls.tmp, read there by the field's tools."""

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    def tool(self, *args):
        status, out, err = run(*args, cwd=self.tmp.name)
        self.assertEqual(status, 0, f"{' '.join(args)}\n{out}{err}")
        return out


class ExportedExample(InTemporaryDirectory):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        cls.dir = shortened_examples(cls.tmp.name)
        status, out, _ = run(PINDOR, INIT, cwd=cls.dir)
        assert status == 0, out
        status, out, err = run(PINDOR_EXPORT, INIT, "--format", "netcdf", cwd=cls.dir)
        assert status == 0, out
        cls.export_stderr = err
        prefix = os.path.join(cls.dir, "outputs", "dbf_oakridge")
        cls.files = [prefix + s + ".nc" for s in (".dayout", ".monavgout", ".annavgout", ".annout")]
        cls.daily = cls.files[0]
        codes = daily_codes(os.path.join(cls.dir, INIT))
        binary = np.fromfile(prefix + ".dayout", dtype=np.float32).reshape(-1, len(codes))
        cls.years = binary.shape[0] // DAYS
        assert cls.years == YEARS
        # The binary columns by variable name, the names as the file gives them.
        with netCDF4.Dataset(cls.daily) as nc:
            names = {int(v.pindor_code): name for name, v in nc.variables.items()
                     if "pindor_code" in v.ncattrs()}
        cls.binary = {names[code]: binary[:, i] for i, code in enumerate(codes)}

    def test_the_site_is_placed_without_a_warning(self):
        self.assertEqual(self.export_stderr, "")

    def test_every_units_attribute_parses_with_udunits2(self):
        units = set()
        for path in self.files:
            with netCDF4.Dataset(path) as nc:
                units |= {v.units for v in nc.variables.values() if "units" in v.ncattrs()}
        self.assertIn("kg m-2 d-1", units)
        self.assertIn("days since 1925-01-01 00:00:00", units)
        for u in sorted(units):
            status, out, err = run("udunits2", "-H", u, "-W", "", cwd=self.tmp.name)
            self.assertEqual((status, err), (0, ""), f"udunits2 does not read {u!r}: {out}")

    def test_cdo_sees_one_lonlat_point_and_sums_the_years_of_the_binary_file(self):
        info = self.tool("cdo", "-s", "sinfon", self.daily)
        self.assertIn("lonlat                   : points=1 (1x1)", info)
        self.assertIn("Calendar = 365_day", info)
        # year and yday are auxiliary coordinates, not fields of their own.
        fields = [line.rsplit(":", 1)[1].strip() for line in info.splitlines()
                  if line.strip()[:1].isdigit() and ("F32" in line or "I32" in line)]
        self.assertIn("daily_gpp", fields)
        self.assertFalse({"year", "yday"} & set(fields), fields)

        sums = os.path.join(self.tmp.name, "yearsum.nc")
        self.tool("cdo", "-s", "-O", "-b", "F64", "yearsum",
                  "-selname,daily_gpp,soilw_trans,soilwater", self.daily, sums)
        with netCDF4.Dataset(sums) as nc:
            for name in ("daily_gpp", "soilw_trans", "soilwater"):
                want = self.binary[name].astype(np.float64).reshape(self.years, DAYS).sum(axis=1)
                got = np.asarray(nc[name][:], dtype=np.float64).reshape(-1)
                np.testing.assert_allclose(got, want, rtol=1e-12, err_msg=name)
        # The table of the sums, which CDO refuses for a file without a grid.
        table = self.tool("cdo", "-s", "outputtab,name,year,lon,lat,value",
                          "-selname,daily_gpp", sums).splitlines()
        self.assertEqual(table[0].split(), ["#", "name", "year", "lon", "lat", "value"])
        self.assertEqual(len(table), 1 + self.years)
        self.assertEqual(table[1].split()[:4], ["daily_gpp", "1925", str(LON), str(LAT)])
        self.assertEqual(table[-1].split()[1], str(1925 + self.years - 1))

    def test_nco_selects_a_variable_and_a_year(self):
        year = 1935
        first = (year - 1925) * DAYS
        want = self.binary["daily_gpp"][first:first + DAYS]
        selected = os.path.join(self.tmp.name, "gpp_year.nc")
        self.tool("ncks", "-O", "-v", "daily_gpp", "-d", f"time,{year}-01-01,{year}-12-31 23:59",
                  self.daily, selected)
        with netCDF4.Dataset(selected) as nc:
            self.assertEqual(set(nc.variables) & {"proj_lai", "soilwater"}, set())
            np.testing.assert_array_equal(nc["daily_gpp"][:], want)
            self.assertEqual(nc["time"][0], first + 0.5)

        total = os.path.join(self.tmp.name, "gpp_total.nc")
        self.tool("ncap2", "-O", "-v", "-s", f"gpp_total=(daily_gpp*(year=={year})).total();",
                  self.daily, total)
        with netCDF4.Dataset(total) as nc:
            np.testing.assert_allclose(float(nc["gpp_total"][...]),
                                       want.astype(np.float64).sum(), rtol=1e-5)

    def test_xarray_decodes_the_noleap_axis_and_finds_variables_by_standard_name(self):
        with xr.open_dataset(self.daily) as ds:
            self.assertEqual(ds.sizes["time"], self.years * DAYS)
            first, last = ds.time.values[0], ds.time.values[-1]
            self.assertIsInstance(first, cftime.DatetimeNoLeap)
            self.assertEqual(first, cftime.DatetimeNoLeap(1925, 1, 1, 12))
            self.assertEqual(last, cftime.DatetimeNoLeap(1925 + self.years - 1, 12, 31, 12))
            np.testing.assert_array_equal(ds.time.dt.year, ds.year)
            np.testing.assert_array_equal(ds.time.dt.dayofyear, ds.yday)

            for standard_name, name in [
                    ("leaf_area_index", "proj_lai"),
                    ("gross_primary_productivity_of_biomass_expressed_as_carbon", "daily_gpp"),
                    ("net_primary_productivity_of_biomass_expressed_as_carbon", "daily_npp"),
                    ("heterotrophic_respiration_carbon_flux", "daily_hr"),
                    ("mass_content_of_water_in_soil", "soilwater"),
                    ("transpiration_flux", "soilw_trans")]:
                found = ds.filter_by_attrs(standard_name=standard_name)
                self.assertEqual(list(found.data_vars), [name], standard_name)
                np.testing.assert_array_equal(found[name].values, self.binary[name])
            # NEP is not NBP: no standard name fits it.
            self.assertNotIn("standard_name", ds.daily_nep.attrs)

            gpp = ds.daily_gpp
            self.assertEqual(float(gpp.lat), LAT)
            self.assertEqual(float(gpp.lon), LON)
            self.assertEqual(float(gpp.alt), 279.0)
            self.assertEqual(gpp.station_name.item(), "Oak Ridge, Tennessee, USA")
            self.assertEqual(ds.attrs["featureType"], "timeSeries")
            annual = gpp.groupby("time.year").sum()
            np.testing.assert_allclose(
                annual.values, self.binary["daily_gpp"].reshape(self.years, DAYS).sum(axis=1),
                rtol=1e-6)


class StudyDataset(InTemporaryDirectory):
    """Three runs of the example, the leaf C:N varied, in one dataset."""
    LEAF_CN = [20.0, 25.0, 30.0]

    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        examples = shortened_examples(cls.tmp.name)
        manifest = os.path.join(cls.tmp.name, "study.csv")
        with open(manifest, "w") as f:
            f.write("id,init,epc.leaf_cn\n")
            for i, cn in enumerate(cls.LEAF_CN):
                f.write(f"r{i},examples/{INIT},{cn}\n")
        cls.study = os.path.join(cls.tmp.name, "study.nc")
        status, _, err = run(PINDOR_BATCH, manifest, "--dataset", cls.study, "--daily",
                             cwd=cls.tmp.name)
        assert status == 0, err
        codes = daily_codes(os.path.join(examples, INIT))
        with netCDF4.Dataset(cls.study) as nc:
            names = {int(v.pindor_code): name for name, v in nc.variables.items()
                     if "pindor_code" in v.ncattrs()}
        cls.binary = {}
        for i in range(len(cls.LEAF_CN)):
            b = np.fromfile(os.path.join(cls.tmp.name, "study_runs", f"r{i}", "dbf_oakridge.dayout"),
                            dtype=np.float32).reshape(-1, len(codes))
            cls.binary[f"r{i}"] = {names[code]: b[:, k] for k, code in enumerate(codes)}

    def test_every_units_attribute_parses_with_udunits2(self):
        with netCDF4.Dataset(self.study) as nc:
            units = {v.units for v in nc.variables.values() if "units" in v.ncattrs()}
        self.assertIn("kg kg-1", units)  # the leaf C:N
        for u in sorted(units):
            status, out, err = run("udunits2", "-H", u, "-W", "", cwd=self.tmp.name)
            self.assertEqual((status, err), (0, ""), f"udunits2 does not read {u!r}: {out}")

    def test_cdo_sums_the_years_of_every_run(self):
        sums = os.path.join(self.tmp.name, "study_yearsum.nc")
        self.tool("cdo", "-s", "-O", "-b", "F64", "yearsum", "-selname,daily_gpp", self.study,
                  sums)
        with netCDF4.Dataset(sums) as nc:
            got = np.asarray(nc["daily_gpp"][:], dtype=np.float64).reshape(YEARS, -1)
        for r in range(len(self.LEAF_CN)):
            want = self.binary[f"r{r}"]["daily_gpp"].astype(np.float64).reshape(YEARS, DAYS)
            np.testing.assert_allclose(got[:, r], want.sum(axis=1), rtol=1e-12)

    def test_nco_selects_a_run_and_a_year(self):
        one = os.path.join(self.tmp.name, "r1_1930.nc")
        self.tool("ncks", "-O", "-v", "daily_npp", "-d", "run,1", "-d",
                  "time,1930-01-01,1930-12-31 23:59", self.study, one)
        first = (1930 - 1925) * DAYS
        with netCDF4.Dataset(one) as nc:
            np.testing.assert_array_equal(nc["daily_npp"][:, 0],
                                          self.binary["r1"]["daily_npp"][first:first + DAYS])

    def test_xarray_reads_runs_by_id_with_their_parameters_and_zarr_gives_it_back(self):
        with xr.open_dataset(self.study) as opened:
            opened = opened.load()
        # The ids are an auxiliary coordinate (CDO takes a coordinate
        # variable of run for numbers); an index by id is one call away.
        self.assertEqual(opened.run_id.attrs["cf_role"], "timeseries_id")
        ds = opened.set_index(run="run_id")
        self.assertEqual(list(ds.run.values), ["r0", "r1", "r2"])
        np.testing.assert_array_equal(ds.epc_leaf_cn, self.LEAF_CN)
        self.assertIn("epc_leaf_cn", ds.daily_gpp.coords)
        self.assertEqual(ds.daily_gpp.dims, ("time", "run"))
        self.assertEqual(ds.soilwater.attrs["cell_methods"], "time: point")
        self.assertEqual(ds.daily_gpp.attrs["cell_methods"], "time: mean")
        self.assertEqual(list(ds.status.values), ["ok"] * 3)
        for r in range(len(self.LEAF_CN)):
            for name, values in self.binary[f"r{r}"].items():
                np.testing.assert_array_equal(ds[name].sel(run=f"r{r}").values, values, name)
        self.assertEqual(ds.time.values[0], cftime.DatetimeNoLeap(1925, 1, 1, 12))
        np.testing.assert_array_equal(ds.time.dt.dayofyear, ds.yday)

        store = os.path.join(self.tmp.name, "study.zarr")
        opened.to_zarr(store, mode="w")
        with xr.open_zarr(store) as back:
            xr.testing.assert_identical(back.load(), opened)


if __name__ == "__main__":
    if len(sys.argv) != 5:
        sys.exit(__doc__.split("\n\n")[-1].strip())
    unittest.main(argv=sys.argv[:1])
