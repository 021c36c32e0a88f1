"""The inputs of a run: pindor.read, the Run with its parameters by name, its
daily weather, its annual series and restart record, and the run itself."""

import collections.abc
import functools
import numbers
import os
import threading

import numpy as np

from . import _pindor
from .catalogue import codes_of
from .datasets import Result, site_of_met_line
from .errors import ParameterError, RunError, failure_text, refused

# The parsed met files that runs share, owned by this module: a met file read
# by many runs is parsed once, and again only when it changes.
_met_cache = _pindor.MetCache()

# The met days of files that Python code reads (run.met, a run sent to
# another process), by path with the file's identity, so that runs share
# them too.
_parsed_met_files = {}
_parsed_met_files_lock = threading.Lock()

# The columns of a met file's day line in their order, with their units, as
# the model's met table gives them.
_MET_TABLE = _pindor.met_columns()
MET_COLUMNS = tuple(c["name"] for c in _MET_TABLE)
MET_UNITS = {c["name"]: c["unit"] for c in _MET_TABLE}
# The columns the model uses; year, yday and tday it reads and leaves.
_MET_REQUIRED = tuple(c["name"] for c in _MET_TABLE if c["used"])
# The columns of whole numbers (the day's place on the calendar).
_MET_WHOLE = tuple(c["name"] for c in _MET_TABLE if c["type"] == "int")
_DAYS_PER_YEAR = 365

# The outputs that the daily code list feeds, and their switches.
_DAILY_KINDS = (
    ("daily", "output.dodaily"),
    ("monthly_average", "output.domonavg"),
    ("annual_average", "output.doannavg"),
)


@functools.lru_cache(maxsize=None)
def _parameter_rows():
    return {row["name"]: row for row in _pindor.parameters()}


def parameters():
    """The parameter table as a pandas DataFrame indexed by name: file (init
    or epc), block and position of the line, type, unit, min and max (the
    plausible range from the literature, NaN where open), meaning, limits
    (what the readers refuse), range_note, sources and read_when (the flag
    that decides whether the line is read)."""
    import pandas as pd

    return pd.DataFrame(list(_parameter_rows().values())).set_index("name")


def _setting_text(name, value):
    """A value as the text of its line, as the command line's --set takes it:
    reals so that they read back to the same double, code lists from a list
    of names or codes."""
    row = _parameter_rows().get(name)
    if (row is not None and row["type"] == "codes" and not isinstance(value, str)
            and isinstance(value, collections.abc.Iterable)):
        return ",".join(str(code) for code in codes_of(list(value), checked=False))
    if isinstance(value, (bool, np.bool_)):
        return "1" if value else "0"
    if isinstance(value, numbers.Integral):
        return str(int(value))
    if isinstance(value, numbers.Real):
        return _pindor.format_real(float(value))
    if isinstance(value, str):
        return value
    raise refused(f"{name}: a value is a number, a word or a list of output codes, "
                  f"not {value!r}")


def _settings(values):
    return [(name, _setting_text(name, value)) for name, value in dict(values).items()]


def read(path, set=None, base_dir=None):
    """The inputs of a run from its initialization file (and the epc file it
    names), with the values of set applied in order, as the command line's
    --set applies them: a dict of parameter names and values, e.g.
    {"epc.leaf_cn": 35, "site.lat": -36.0, "output.daily_codes": ["leafc", 620]}.
    path is taken from the current directory; the relative file names inside
    the init file from base_dir, by default the init file's own directory
    (as pindor-batch takes them; the command line takes them from the
    current directory).
    Raises RunError at once when the init file cannot be read, a value is
    refused, or a file the run needs (the epc and met files, the CO2 and
    N-deposition files that its switches read) cannot be read or its met
    days do not fit the header lines and years the init file gives, naming
    the path it looked for. The input restart file is looked for when the
    run starts: a record may be given in memory before then (run.restart =
    spinup.restart)."""
    given = os.fspath(path)
    path = os.path.abspath(given)
    base = os.path.dirname(path) if base_dir is None else os.path.abspath(os.fspath(base_dir))
    init = os.path.relpath(path, base)
    error, inputs = _pindor.read_inputs(init, _settings(set or {}), base)
    if error:
        raise refused(error)
    if not inputs.state()["init_present"]:
        raise refused(f"the initialization file {given} cannot be read: {_unreadable(path)}")
    run = Run(inputs)
    run._check_files()
    return run


def _unreadable(path):
    """Why the file at path cannot be read, for a message."""
    try:
        with open(path, "rb"):
            return "it is not a regular file"
    except OSError as e:
        return e.strerror


class Params(collections.abc.MutableMapping):
    """The parameters of a run by their table names (pindor.parameters()
    lists them with units and plausible ranges): params["epc.leaf_cn"] reads
    the value the model reads (int, float, str or a list of output codes) and
    params["epc.leaf_cn"] = 35 sets it as if the line held 35. A refused value
    raises RunError with the reason; a name the table lacks raises
    ParameterError (a KeyError) with the closest names."""

    def __init__(self, inputs):
        self._inputs = inputs

    def __getitem__(self, name):
        row = _parameter_rows().get(name)
        error, text = self._inputs.get(name)
        if error:
            raise ParameterError("Error: " + error)
        if row["type"] in ("int", "flag", "double"):
            error, number = self._inputs.get_number(name)
            if error:
                raise ParameterError("Error: " + error)
            return number if row["type"] == "double" else int(number)
        if row["type"] == "codes":
            return [int(code) for code in text.split(",") if code]
        return text

    def __setitem__(self, name, value):
        error = self._inputs.set(name, _setting_text(name, value))
        if error:
            raise refused(error)

    def __delitem__(self, name):
        raise TypeError("a parameter cannot be removed, only set")

    def __contains__(self, name):
        return isinstance(name, str) and not self._inputs.get(name)[0]

    def __iter__(self):
        return iter([name for name, _ in self._inputs.values()])

    def __len__(self):
        return len(self._inputs.values())

    def table(self):
        """pindor.parameters() with a column of this run's values (as text)."""
        table = parameters()
        table["value"] = dict(self._inputs.values())
        return table

    def __repr__(self):
        return "Params({" + ", ".join(f"{n!r}: {v!r}" for n, v in self._inputs.values()) + "})"


def _met_table(table):
    """Met days and their whole years from a table of columns by name (a dict
    of arrays, a numpy structured array, a pandas DataFrame, a Met)."""
    if isinstance(table, np.ndarray) and table.dtype.names:
        columns = {name: table[name] for name in table.dtype.names}
    elif isinstance(table, collections.abc.Mapping) or hasattr(table, "items"):
        columns = dict(table.items())
    else:
        raise refused("the met days are a table of columns by name (a dict of arrays, a "
                      "structured array or a DataFrame), not " + type(table).__name__)
    unknown = sorted(set(columns) - set(MET_COLUMNS))
    if unknown:
        raise refused(f"the met days have no column {unknown[0]!r}; the columns are "
                      + ", ".join(MET_COLUMNS))
    missing = [c for c in _MET_REQUIRED if c not in columns]
    if missing:
        raise refused("the met days need the columns " + ", ".join(_MET_REQUIRED)
                      + "; missing: " + ", ".join(missing))
    arrays = {}
    for name, values in columns.items():
        a = np.asarray(values)
        if a.ndim != 1 or not np.issubdtype(a.dtype, np.number):
            raise refused(f"the met column {name} is not one number per day")
        if name in _MET_WHOLE:
            if not np.array_equal(a, np.round(a)):
                raise refused(f"the met column {name} holds a value that is not a whole number")
            a = a.astype(np.int32)
        arrays[name] = a
    days = {len(a) for a in arrays.values()}
    if len(days) > 1:
        raise refused("the met columns are not of one length: " + ", ".join(
            f"{name} {len(a)}" for name, a in arrays.items()))
    (n,) = days
    if n == 0 or n % _DAYS_PER_YEAR:
        raise refused(f"the met days hold {n} days, not a whole number of 365-day years")
    return _pindor.MetDays(arrays), n // _DAYS_PER_YEAR


class Met(collections.abc.Mapping):
    """The daily weather of a run, one value per day of 365-day years: the
    columns of the met file (year, yday, tmax and tmin and tday in deg C, prcp
    in cm, vpd in Pa, swavgfd in W m-2, dayl in s; MET_UNITS) as read-only
    numpy arrays. met["tmax"] = values replaces a column, run.met = table all
    of them; the run then takes its weather from these arrays (the met file is
    no longer read) and time.metyears becomes their number of years."""

    def __init__(self, run):
        self._run = run

    def _columns(self):
        columns = self._run._met_days().columns()
        return {name: a for name, a in columns.items() if len(a) or name in _MET_REQUIRED}

    def __getitem__(self, name):
        return self._columns()[name]

    def __setitem__(self, name, values):
        columns = dict(self._columns())
        columns[name] = values
        self._run.met = columns

    def __iter__(self):
        return iter(self._columns())

    def __len__(self):
        return len(self._columns())

    @property
    def days(self):
        """The number of days."""
        return len(self._run._met_days())

    def to_numpy(self):
        """The days as a numpy structured array, one record per day."""
        columns = self._columns()
        table = np.empty(self.days, dtype=[(n, a.dtype) for n, a in columns.items()])
        for name, a in columns.items():
            table[name] = a
        return table

    def __repr__(self):
        return f"Met({self.days} days: {', '.join(self)})"


def _first_line(path):
    """The first line of a file, without its line end, as pindor-export reads
    it (at most 4096 characters); None when the file cannot be read."""
    try:
        with open(path, "rb") as f:
            line = f.readline(4096)
    except OSError:
        return None
    return line.split(b"\n")[0].removesuffix(b"\r").decode("utf-8", "replace")


def _file_days(path, header_lines, metyears):
    """The met days of a file, parsed once for as long as the file is the
    same (the same inode, size and modification time)."""
    key = (os.path.abspath(path), header_lines, metyears)
    try:
        st = os.stat(path)
        identity = (st.st_dev, st.st_ino, st.st_size, st.st_mtime_ns)
    except OSError:
        identity = None
    with _parsed_met_files_lock:
        known = _parsed_met_files.get(key)
    if identity is not None and known is not None and known[0] == identity:
        return known[1]
    error, days = _pindor.read_met_days(path, header_lines, metyears)
    if error:
        raise RunError(error)
    if identity is not None:
        with _parsed_met_files_lock:
            _parsed_met_files[key] = (identity, days)
    return days


class Run:
    """The inputs of one run, a value: run.copy() is independent of it.

    run.params: the parameters by name (initial states included:
    wstate.*, cstate.*, nstate.*); run.met: the daily weather; run.co2 and
    run.ndep: annual series in place of the annual files; run.restart: a
    restart record to start from. run.run(...) runs it in memory.
    A Run pickles with everything it reads (its texts, settings, series, met
    days and the annual and restart files it names), so that it runs the same
    in another process.
    """

    def __init__(self, inputs, site_line=None, series=None):
        self._inputs = inputs
        # The met file's first line, carried by a run sent to another process.
        self._site_line = site_line
        # The series and the restart record set from Python, as given.
        self._series = dict(series or {})

    @property
    def params(self):
        return Params(self._inputs)

    @property
    def init_name(self):
        """The initialization file's name, as given to read()."""
        return self._inputs.init_name

    @property
    def base_dir(self):
        """The directory relative file names are taken from."""
        return self._inputs.base_dir

    def _path(self, name):
        return os.path.join(self.base_dir, name)

    def _check_files(self):
        """Raises RunError when a file the run reads cannot be read: the epc
        file, the met file (its days parsed, as the run parses them), and the
        annual files that the switches read."""
        p = self.params
        state = self._inputs.state()

        def cannot(what, name, why):
            raise refused(f"the {what} {name} cannot be read: {why}; relative names are taken "
                          f"from {self.base_dir}, so the file looked for is {self._path(name)}")

        if not state["epc_present"]:
            cannot("epc file", p["epc.file"], _unreadable(self._path(p["epc.file"])))
        if self._inputs.met() is None:
            try:
                self._met_days()
            except RunError as e:
                why = str(e).removeprefix("Error: ")
                cannot("met file", p["met.file"],
                       f"as {p['met.header_lines']} header lines and {p['time.metyears']} years "
                       f"of days: {why}")
        served = {name for name, _ in state["served"]}
        for what, file, flag, reads in (
                ("CO2 file", "co2.file", "co2.varco2", lambda v: v != 0),
                ("N-deposition file", "ndep.file", "ndep.doramp", lambda v: v == 1)):
            try:
                name, on = p[file], p[flag]
            except RunError:
                continue
            if reads(on) and name not in served and not os.path.isfile(self._path(name)):
                cannot(what, name, _unreadable(self._path(name)))

    def _met_days(self):
        days = self._inputs.met()
        if days is None:
            p = self.params
            days = _file_days(self._path(p["met.file"]), p["met.header_lines"],
                              p["time.metyears"])
        return days

    @property
    def met(self):
        return Met(self)

    @met.setter
    def met(self, table):
        days, years = _met_table(table)
        if years != self.params["time.metyears"]:
            self.params["time.metyears"] = years
        self._inputs.set_met_days(days)

    @property
    def co2(self):
        """The annual CO2 series (ppm, one value per simulated year from
        time.simstartyear) set in place of co2.file, or None. Setting it
        switches co2.varco2 on."""
        return self._series.get("co2")

    @co2.setter
    def co2(self, ppm):
        self._set_series("co2", ppm, "CO2", self._inputs.set_co2_series)

    @property
    def ndep(self):
        """The annual N-deposition series (kgN m-2 yr-1, one value per
        simulated year) set in place of ndep.file, or None. Setting it sets
        ndep.doramp to 1."""
        return self._series.get("ndep")

    @ndep.setter
    def ndep(self, kgn_m2_yr):
        self._set_series("ndep", kgn_m2_yr, "N-deposition", self._inputs.set_ndep_series)

    def _set_series(self, key, values, what, set_series):
        try:
            a = np.asarray(values, dtype=float)
        except (TypeError, ValueError):
            a = None
        if a is None or a.ndim != 1:
            raise refused(f"the {what} series is one number per simulated year, not {values!r}")
        error = set_series(a.tolist())
        if error:
            raise refused(error)
        self._series[key] = a

    @property
    def restart(self):
        """The restart record (584 bytes, e.g. result.restart of a spinup)
        that the run starts from in place of restart.input_file, or None.
        Setting it sets restart.read_restart to 1."""
        return self._series.get("restart")

    @restart.setter
    def restart(self, record):
        record = _restart_bytes(record)
        error = self._inputs.set_restart(record)
        if error:
            raise refused(error)
        self._series["restart"] = record

    def copy(self, set=None):
        """An independent copy, with the values of set applied (as read())."""
        other = Run(self._inputs.copy(), self._site_line, self._series)
        for name, value in dict(set or {}).items():
            other.params[name] = value
        return other

    def run(self, daily=None, monthly=None, annual_average=None, annual=None, *, restart=None,
            files=False, echo=False, cancel=None, spinup="specified"):
        """Runs the inputs in memory and returns the Result.

        daily, monthly, annual_average (the daily, monthly-average and
        annual-average outputs, which share the init file's daily code list)
        and annual (the annual output): None keeps the output as the init
        file has it; a list of variables (names as pindor.outputs() labels
        them, "record.field", or codes) switches it on with them; True
        switches it on with the init file's codes; False or [] switches it
        off. Where several of the first three are given, the daily code list
        of this run holds all their variables and each Dataset shows its own.
        restart: a restart record to start from (this run only).
        files: also writes the output files, the restart file and the run
        record, as the command line does.
        echo: prints the model's messages on sys.stdout (and its warnings on
        sys.stderr) as they come; otherwise nothing is printed.
        spinup: how a spinup run reaches its steady state, "specified" (the
        block loop alone) or "semi-analytic" (passes that solve the steady
        state of the slow pools, then one cycle of blocks that confirms it;
        docs/spinup.md); a normal run refuses "semi-analytic".
        cancel: a pindor.Cancel; once it is set (cancel.set(), from any
        thread), the run stops at the start of its next simulated year and
        raises RunError ("Error: the run was cancelled at the start of year
        N"). Ctrl-C stops a run the same way, within a simulated year (a few
        milliseconds), and raises KeyboardInterrupt.
        Raises RunError when the run fails, with the model's messages.
        """
        inputs = self._inputs.copy()
        wanted = _select(inputs, {"daily": daily, "monthly_average": monthly,
                                  "annual_average": annual_average, "annual": annual})
        if restart is not None:
            error = inputs.set_restart(_restart_bytes(restart))
            if error:
                raise refused(error)
        info = self._result_info(inputs, wanted)
        if spinup not in ("specified", "semi-analytic"):
            raise ValueError(f'spinup takes "specified" or "semi-analytic", not {spinup!r}')
        raw = _pindor.run(inputs, _met_cache, bool(files), bool(echo), cancel, spinup)
        result = Result(raw, info)
        if raw["status"] != 0:
            raise RunError(failure_text(raw["messages"], raw["warnings"]), raw["messages"],
                           raw["warnings"], result)
        return result

    def _result_info(self, inputs, wanted):
        """What the Datasets of a result need to know of the run."""
        def number(name):
            error, value = inputs.get_number(name)
            return None if error else value

        error, met_file = inputs.get("met.file")
        line = self._site_line
        if line is None and not error:
            line = _first_line(self._path(met_file))
        lat, elev, start = number("site.lat"), number("site.elev"), number("time.simstartyear")
        station = site_of_met_line(line, lat, elev) if lat is not None else None
        return {"init_name": inputs.init_name, "station": station, "wanted": wanted,
                "simstartyear": int(start) if start is not None else 0}

    def _travelling_state(self):
        """The state of the inputs with the annual and restart files that the
        run reads served from memory, and the met days it uses."""
        state = self._inputs.state()
        served = {name for name, _ in state["served"]}
        p = self.params
        for file, flag, reads in (("co2.file", "co2.varco2", lambda v: v != 0),
                                  ("ndep.file", "ndep.doramp", lambda v: v == 1),
                                  ("restart.input_file", "restart.read_restart",
                                   lambda v: v != 0)):
            try:
                name, on = p[file], p[flag]
            except RunError:
                continue
            if reads(on) and name not in served:
                try:
                    with open(self._path(name), "rb") as f:
                        state["served"].append((name, f.read()))
                except OSError:
                    pass  # the run reports the file where it runs
        try:
            met = self._met_days()
        except RunError:
            met = None  # the run reports the met file where it runs
        return state, met

    def __reduce__(self):
        return (_run_from_state, _travelling(self))

    def __repr__(self):
        return f"Run({self.init_name!r})"


def _travelling(run):
    """What a run sends to another process: the state of its inputs, its met
    days, the met file's first line and its series (_run_from_state takes them)."""
    state, met = run._travelling_state()
    line = run._site_line
    if line is None:
        try:
            line = _first_line(run._path(run.params["met.file"]))
        except RunError:
            pass
    return state, met, line, run._series


def _run_from_state(state, met, site_line, series):
    error, inputs = _pindor.inputs_from_state(state, met)
    if error:
        raise RunError(error)
    return Run(inputs, site_line, series)


def _restart_bytes(record):
    if record is None:
        raise refused("no restart record: the run it would come from writes none "
                      "(its restart.write_restart is 0)")
    if isinstance(record, str):
        raise refused("a restart record is bytes (result.restart), not a text")
    return bytes(record)


def _select(inputs, asked):
    """Applies the selection of outputs to inputs; returns, for each output,
    the codes its Dataset shows (None: every code of its list)."""
    def set_value(name, value):
        error = inputs.set(name, _setting_text(name, value))
        if error:
            raise refused(error)

    def get(name):
        return Params(inputs)[name]

    def parse(value):
        """None (as the file), False (off), True (on) or the codes (on)."""
        if value is None or isinstance(value, bool):
            return value
        if isinstance(value, numbers.Number):
            raise refused(f"an output is chosen by None, True, False or a list of variables "
                          f"(names or codes), not {value!r} (the code {value!r} is "
                          f"[{value!r}])")
        codes = codes_of(value)
        return codes if codes else False

    wanted = {kind: None for kind in asked}
    lists = {}
    for kind, flag in _DAILY_KINDS:
        choice = parse(asked[kind])
        if choice is not None:
            set_value(flag, 0 if choice is False else 1)
        if isinstance(choice, list):
            lists[kind] = choice
    if lists:
        file_codes = get("output.daily_codes")
        union = []
        for kind, flag in _DAILY_KINDS:
            shown = lists.get(kind, file_codes)
            if kind in lists or get(flag):
                wanted[kind] = shown
                union += [c for c in shown if c not in union]
        set_value("output.daily_codes", union)
    choice = parse(asked["annual"])
    if choice is not None:
        set_value("output.doannual", 0 if choice is False else 1)
    if isinstance(choice, list):
        set_value("output.annual_codes", choice)
    return wanted
