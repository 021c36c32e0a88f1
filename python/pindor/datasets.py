"""The result of a run: its outputs as xarray Datasets laid out as the NetCDF
files of pindor-export (a time axis of the 365-day calendar with its bounds,
the site's coordinates, the year and day or month of each record, and one
variable per output code with its units and long name), the annual text as a
table, the restart record and the messages."""

import json
import re

import numpy as np

from . import _pindor

# The outputs of a run, by the names of the Result's attributes.
KINDS = {
    "daily": "daily",
    "monthly": "monthly_average",
    "annual_average": "annual_average",
    "annual": "annual",
}
# Names the variables of a Dataset leave to its coordinates (as the export).
_RESERVED = ["time", "time_bnds", "year", "yday", "month"]
# Latitudes differ by more than this (degrees) between the met file and the
# initialization file when they are not one place.
_SAME_LATITUDE = 0.01
# The lines of the annual text before its rows: eight lines of meanings, an
# empty one, the header.
_ANNUAL_TEXT_HEADER = 10


def site_of_met_line(line, lat, elev):
    """The station of a run as pindor-export locates it: the latitude and
    elevation the run uses, and the name, description and longitude of the met
    file's first line ("SITE: NAME (lat LAT lon LON), ..."), its longitude
    only where its latitude is the run's."""
    station = {"lat": lat, "elev": elev, "lon": None, "name": "", "description": ""}
    site = _pindor.site_of_line(line) if line is not None else None
    if site is not None:
        station["name"] = site["name"]
        station["description"] = site["description"]
        if site["lon"] is not None and (site["lat"] is None
                                        or abs(site["lat"] - lat) <= _SAME_LATITUDE):
            station["lon"] = site["lon"]
    return station


def _station_variables(station):
    """The site's scalar coordinates, and the names of them that the
    variables' coordinates attribute lists."""
    import xarray as xr

    v = {"lat": xr.Variable((), station["lat"], {
        "units": "degrees_north", "standard_name": "latitude",
        "long_name": "latitude of the site"})}
    if station["lon"] is not None:
        v["lon"] = xr.Variable((), station["lon"], {
            "units": "degrees_east", "standard_name": "longitude",
            "long_name": "longitude of the site"})
    v["alt"] = xr.Variable((), station["elev"], {
        "units": "m", "standard_name": "altitude",
        "long_name": "elevation of the site above sea level", "positive": "up", "axis": "Z"})
    if station["name"]:
        v["station_name"] = xr.Variable((), station["name"], {
            "long_name": "name of the site", "cf_role": "timeseries_id"})
    return v, " ".join(v)


def output_dataset(kind, codes, values, shown, info, spinup):
    """One binary output as a Dataset.
        kind    daily, monthly_average, annual_average or annual
        codes   the codes of a record; values the records (records x codes)
        shown   the codes to show (None: every code of the record)
        info    the run's init_name, station and simstartyear
        spinup  whether the years count through a spinup
    """
    import xarray as xr

    columns = list(range(len(codes))) if shown is None else [codes.index(c) for c in shown]
    shown = list(codes) if shown is None else list(shown)
    first_year = 0 if spinup else info["simstartyear"]
    origin = 1 if spinup else info["simstartyear"]
    axis = _pindor.time_axis(kind, values.shape[0], first_year)
    station = info["station"]

    time_attrs = {"units": f"days since {origin:04d}-01-01 00:00:00", "calendar": "noleap",
                  "long_name": "time", "standard_name": "time", "axis": "T",
                  "bounds": "time_bnds"}
    if spinup:
        time_attrs["comment"] = ("spinup run: its years count 0, 1, 2, ... through the whole "
                                 "spinup and carry no calendar date; spinup year 0 starts at "
                                 "0001-01-01 of this axis")
    v = {"time": xr.Variable("time", axis["time"], time_attrs),
         "time_bnds": xr.Variable(("time", "nv"), np.stack([axis["start"], axis["end"]], 1),
                                  {"long_name": "start and end of the period of each record"})}
    site, coordinates = _station_variables(station)
    v.update(site)
    v["year"] = xr.Variable("time", axis["year"], {
        "long_name": "year of the spinup, counted from 0" if spinup
        else "simulation year (calendar year)", "coordinates": coordinates})
    if axis["period_name"] is not None:
        v[axis["period_name"]] = xr.Variable("time", axis["period"], {
            "long_name": "day of year (1-365)" if kind == "daily" else "month (1-12)",
            "coordinates": coordinates})
    # The year and day or month are auxiliary coordinates of the variables.
    variable_coordinates = " ".join(["year"] + ([axis["period_name"]] if axis["period_name"]
                                                else []) + [coordinates])
    for name, code, column in zip(variable_names(shown), shown, columns):
        attrs = {}
        a = _pindor.output_attributes(code, kind)
        if a is not None:
            attrs["units"] = a["units"]
            attrs.update({k: a[k] for k in ("standard_name", "long_name", "cell_methods",
                                            "comment") if a[k] or k == "long_name"})
        attrs["coordinates"] = variable_coordinates
        attrs["pindor_code"] = np.int32(code)
        v[name] = xr.Variable("time", np.ascontiguousarray(values[:, column]), attrs)

    attrs = {"title": "Pindor " + axis["title"], "source": "Pindor " + _pindor.project_version(),
             "pindor_version": _pindor.project_version(),
             "model_version": _pindor.model_version(), "init_file": info["init_name"]}
    if station["description"]:
        attrs["site"] = station["description"]
    attrs.update({"site_latitude": station["lat"], "site_latitude_units": "degrees_north",
                  "site_elevation": station["elev"], "site_elevation_units": "m"})
    if station["lon"] is not None:
        attrs["featureType"] = "timeSeries"
    attrs["Conventions"] = "CF-1.8"
    attrs["history"] = (f"pindor {_pindor.project_version()} Python package: run in memory "
                        f"from {info['init_name']}")
    return xr.decode_cf(xr.Dataset(v, attrs=attrs))


def annual_rows(text):
    """The names of the annual text's columns ("year", "ann PRCP", ...,
    "ann NBP", as its header line gives them) and its rows as an array, one
    row per year."""
    lines = text.splitlines()
    if len(lines) < _ANNUAL_TEXT_HEADER:
        return [], np.empty((0, 0))
    names = re.split(r"\s{2,}", lines[_ANNUAL_TEXT_HEADER - 1].strip())
    rows = [line.split() for line in lines[_ANNUAL_TEXT_HEADER:]]
    rows = [r for r in rows if len(r) == len(names)]
    return names, np.array(rows, dtype=float).reshape(-1, len(names))


def annual_table(text):
    """The annual text's rows as a pandas DataFrame, one row per year, with
    the columns of its header."""
    import pandas as pd

    names, rows = annual_rows(text)
    table = pd.DataFrame(rows, columns=names)
    if "year" in table:
        table["year"] = table["year"].astype(np.int64)
    return table


def variable_names(codes):
    """The names of the variables of a list of codes in a Dataset."""
    return _pindor.variable_names(list(codes), _RESERVED)


class Result:
    """The outputs and messages of a complete run.

    daily, monthly, annual_average, annual: the four binary outputs as xarray
        Datasets (None for an output that is off), made when first used.
    annual_text: the annual text file's rows as a pandas DataFrame.
    restart: the restart record (bytes) when the run writes one
        (restart.write_restart 1), else None; run.restart takes it.
    messages: the model's messages, as the command line prints them.
    warnings: warnings and explanations beside them.
    spinup_years, spinup_trend: the years a spinup ran and the residual trend
        (kgC m-2 yr-1) at which it stopped; None for a normal run.
    spinup_method: "specified" or "semi-analytic"; spinup_phase_years: the
        years of its phases, {"passes": ..., "blocks": ...} (they add up to
        spinup_years); spinup_passes: the semi-analytic passes solved;
        spinup_fallback: why a semi-analytic spinup gave up its solve and went
        on as the specified one, else None. All None for a normal run.
    spinup_converged, spinup_soilc_trend, spinup_tolerance: the spinup's
        steady-state verdict: whether it stopped at a confirmed steady state
        (else at time.maxspinyears), the soil carbon trend of its last test
        and the test's tolerance (kgC m-2 yr-1); None for a normal run.
    dead_stand: True when the stand died (no leaf or fine-root carbon from
        some year to the end of the run).
    diagnostics: what the run saw of its stand, each named by a warning:
        "dead_stand", "spinup_not_converged", "mineral_n_rising" (soil
        mineral N rising above 0.1 kgN m-2), "leaf_area" (projected LAI
        above 15); also with the warnings off.
    run_record: the run record (a dict) when the run wrote files, else None.
    raw(kind): an output's float32 records as the binary file holds them, or
        the annual text as the file holds it.
    """

    def __init__(self, raw, info):
        self.status = raw["status"]
        self.messages = raw["messages"]
        self.warnings = raw["warnings"]
        self.restart = raw["restart"]
        self.spinup = raw["spinup"]
        self.spinup_years = raw["spinup_years"] if self.spinup else None
        self.spinup_trend = raw["spinup_trend"] if self.spinup else None
        self.spinup_method = raw["spinup_method"] if self.spinup else None
        self.spinup_passes = raw["spinup_passes"] if self.spinup else None
        self.spinup_phase_years = ({"passes": raw["spinup_pass_years"],
                                    "blocks": raw["spinup_block_years"]} if self.spinup else None)
        self.spinup_fallback = (raw["spinup_fallback"] or None) if self.spinup else None
        self.spinup_converged = raw["spinup_converged"] if self.spinup else None
        self.spinup_soilc_trend = raw["spinup_soilc_trend"] if self.spinup else None
        self.spinup_tolerance = raw["spinup_tolerance"] if self.spinup else None
        self.dead_stand = raw["dead_stand"]
        self.diagnostics = list(raw["diagnostics"])
        self.run_record = json.loads(raw["run_record"]) if raw["run_record"] else None
        self._outputs = {kind: raw[kind] for kind in KINDS.values()}
        self._annual_text = raw["annual_text"]
        self._info = info
        self._made = {}

    def raw(self, kind):
        """kind daily, monthly_average, annual_average or annual: the records
        (records x codes, float32, None when the output is off); annual_text:
        the text."""
        if kind == "annual_text":
            return self._annual_text
        output = self._outputs[KINDS.get(kind, kind)]
        return None if output is None else output[1]

    def codes(self, kind):
        """The codes of a record of an output (None when it is off)."""
        output = self._outputs[KINDS.get(kind, kind)]
        return None if output is None else list(output[0])

    def _dataset(self, kind):
        if kind not in self._made:
            output = self._outputs[kind]
            self._made[kind] = None if output is None else output_dataset(
                kind, list(output[0]), output[1], self._info["wanted"].get(kind), self._info,
                self.spinup)
        return self._made[kind]

    @property
    def daily(self):
        return self._dataset("daily")

    @property
    def monthly(self):
        return self._dataset("monthly_average")

    @property
    def annual_average(self):
        return self._dataset("annual_average")

    @property
    def annual(self):
        return self._dataset("annual")

    @property
    def annual_text(self):
        if "annual_text" not in self._made:
            self._made["annual_text"] = annual_table(self._annual_text)
        return self._made["annual_text"]

    def __getstate__(self):
        state = dict(self.__dict__)
        state["_made"] = {}
        return state

    def __repr__(self):
        on = [name for name, kind in KINDS.items() if self._outputs[kind] is not None]
        years = f", {self.spinup_years} spinup years" if self.spinup else ""
        return f"Result({self._info['init_name']!r}: {', '.join(on) or 'no binary output'}{years})"


def to_convention(ds, convention):
    """A daily Dataset of a run (Result.daily, or a daily file of pindor-export
    opened with xarray) in the model-intercomparison convention of PEcAn, as
    pindor-export --convention pecan writes it: a dict of one Dataset per year,
    by year, each with the convention's variables (GPP, NPP, AutoResp,
    HeteroResp, TotalResp, NEE, LAI, TotLivBiom, TotSoilCarb, TVeg, Evap, Qle;
    fluxes per second) that the Dataset's codes give, derived as
    docs/outputs.md says."""
    import xarray as xr

    if convention != "pecan":
        raise ValueError('the one convention is "pecan"')
    if "yday" not in ds.variables:
        raise ValueError("the PEcAn convention is derived from a daily output")
    by_code = {int(v.attrs["pindor_code"]): name for name, v in ds.data_vars.items()
               if "pindor_code" in v.attrs}
    variables = [v for v in _pindor.pecan_variables()
                 if all(code in by_code for code, _ in v["terms"])]
    if not variables:
        raise ValueError("the Dataset holds none of the codes the PEcAn convention needs")
    years = {}
    for year in np.unique(ds["year"].values).tolist():
        day = ds.isel(time=np.nonzero(ds["year"].values == year)[0])
        v = {"time": xr.Variable("time", np.arange(365) + 0.5, {
                 "units": f"days since {int(day.time.dt.year[0]):04d}-01-01 00:00:00",
                 "calendar": "noleap", "long_name": "time", "standard_name": "time",
                 "axis": "T", "bounds": "time_bnds"}),
             "time_bnds": xr.Variable(("time", "nv"),
                                      np.stack([np.arange(365.0), np.arange(365.0) + 1], 1),
                                      {"long_name": "start and end of each day"}),
             "lat": xr.Variable("lat", [float(ds["lat"])], {
                 "units": "degrees_north", "standard_name": "latitude", "long_name": "Latitude"}),
             "lon": xr.Variable("lon", [float(ds["lon"])], {
                 "units": "degrees_east", "standard_name": "longitude",
                 "long_name": "Longitude"})}
        for c in variables:
            total = np.zeros(365)
            for code, sign in c["terms"]:
                total += sign * day[by_code[code]].values.astype(np.float64)
            attrs = {"units": c["units"], "long_name": c["long_name"]}
            if c["standard_name"]:
                attrs["standard_name"] = c["standard_name"]
            attrs["cell_methods"] = "time: point" if c["factor"] == 1.0 else "time: mean"
            attrs["pindor_derivation"] = c["derivation"]
            v[c["name"]] = xr.Variable(("time", "lat", "lon"),
                                       (total * c["factor"]).astype(np.float32)[:, None, None],
                                       attrs)
        years[int(year)] = xr.decode_cf(xr.Dataset(v, attrs={
            "title": f"Pindor daily output of the year {int(year)} in the "
                     "model-intercomparison (PEcAn) convention",
            "Conventions": "CF-1.8", "source": "Pindor " + _pindor.project_version()}))
    return years
