"""Many runs at once: on local threads (a run releases the GIL while it runs)
or on a Dask cluster, where each run travels as its inputs."""

import os
from concurrent.futures import ThreadPoolExecutor

import numpy as np

from . import _pindor
from .datasets import annual_rows, variable_names
from .errors import RunError, refused
from .inputs import Run


def _reduced(result, names):
    """The variables names of one result, each as (years, values, attributes):
    columns of the annual text ("ann NPP") or variables of the annual output
    ("soilc"). Plain arrays: it runs on the run's thread, holding the GIL."""
    text_names, rows = annual_rows(result.raw("annual_text"))
    codes = result.codes("annual") or []
    annual = dict(zip(variable_names(codes), range(len(codes))))
    if codes:
        first_year = 0 if result.spinup else result._info["simstartyear"]
        years = first_year + np.arange(result.raw("annual").shape[0])
    found = {}
    for name in names:
        if name != "year" and name in text_names:
            found[name] = (rows[:, 0].astype(np.int64), rows[:, text_names.index(name)], {})
        elif name in annual:
            column = annual[name]
            attrs = _pindor.output_attributes(codes[column], "annual")
            attrs = {k: attrs[k] for k in ("units", "long_name") if attrs[k]}
            found[name] = (years, result.raw("annual")[:, column], attrs)
        else:
            raise refused(f"{name} is neither a column of the annual text nor a variable of "
                          "the annual output")
    return found


def _run_one(run, options, reduce, keep_errors):
    """One run of a batch, where it runs: its Result, what reduce makes of it,
    or (keep_errors) the RunError of a failure."""
    try:
        result = run.run(**options)
    except RunError as e:
        if not keep_errors:
            raise
        if reduce is not None:
            e.result = None  # the outputs of a failed run stay where it ran
        return e
    if callable(reduce):
        return reduce(result)
    if reduce is not None:
        return _reduced(result, reduce)
    return result


def _table(pieces, names):
    """The reduced pieces of every run as one Dataset with dimensions run and
    year; a failed run's rows are NaN and its message is in the variable
    error."""
    import xarray as xr

    good = [p for p in pieces if not isinstance(p, RunError)]
    years = sorted(set().union(*(set(p[n][0].tolist()) for p in good for n in names)))
    index = {year: i for i, year in enumerate(years)}
    data = {name: np.full((len(pieces), len(years)), np.nan) for name in names}
    attrs = {}
    for run, piece in enumerate(pieces):
        if isinstance(piece, RunError):
            continue
        for name in names:
            year, values, a = piece[name]
            data[name][run, [index[y] for y in year.tolist()]] = values
            attrs.setdefault(name, a)
    table = xr.Dataset({name: (("run", "year"), data[name], attrs.get(name, {}))
                        for name in names},
                       coords={"run": np.arange(len(pieces)),
                               "year": np.array(years, dtype=np.int64)})
    table["error"] = ("run", np.array([str(p) if isinstance(p, RunError) else ""
                                       for p in pieces], dtype=object))
    return table


def run_many(runs, client=None, jobs=None, *, base=None, reduce=None, errors="raise",
             **options):
    """Runs many runs and returns what each gives, in their order.

    runs: Run objects, or dicts of parameter values applied to a copy of
        base (a Run), e.g. run_many([{"epc.leaf_cn": 30}, {"epc.leaf_cn": 40}],
        base=run).
    client: a distributed.Client; the runs travel to its workers as their
        inputs (texts, settings, series, met days) and run there. Without
        one they run on jobs local threads (default: os.cpu_count()).
    reduce: None gives each run's Result. A list of names of annual
        variables (columns of the annual text such as "ann NPP", variables of
        the annual output such as "soilc", which then form the run's annual
        output unless annual= is given) gives one xarray Dataset of them with
        dimensions run and year. A function is applied to each Result where
        the run ran, and the list of what it returns is given.
    errors: "raise" raises the first failure (RunError); "keep" gives the
        RunError in the place of a failed run's result (in a reduced Dataset:
        NaN rows and the message in its variable error).
    options: passed to Run.run (daily=, monthly=, annual_average=, annual=,
        restart=, files=, and on local threads cancel=); echo is not taken.
    On local threads, Ctrl-C (or the failure that raises) stops the running
    runs at their next simulated year and starts no further run.
    """
    if errors not in ("raise", "keep"):
        raise ValueError('errors is "raise" or "keep"')
    if "echo" in options:
        raise TypeError("run_many does not echo messages: each Result holds its own")
    runs = [r if isinstance(r, Run) else _on_base(base, r) for r in runs]
    names = None
    if reduce is not None and not callable(reduce):
        names = [reduce] if isinstance(reduce, str) else list(reduce)
        if "annual" not in options:
            from .catalogue import _catalogue

            known = _catalogue()[1]
            annual = [n for n in names if n in known]
            if annual:
                options["annual"] = annual
        reduce = names
    keep = errors == "keep"
    if client is not None:
        futures = client.map(_run_one, runs, options=options, reduce=reduce, keep_errors=keep,
                             pure=False)
        pieces = client.gather(futures)
    elif (jobs or os.cpu_count() or 1) == 1 or len(runs) <= 1:
        pieces = [_run_one(r, options, reduce, keep) for r in runs]
    else:
        # Ctrl-C (or any failure that ends the batch) cancels the running
        # runs, which stop at their next simulated year, and starts no other.
        cancel = options.get("cancel") or _pindor.Cancel()
        options = dict(options, cancel=cancel)
        pool = ThreadPoolExecutor(max_workers=jobs or os.cpu_count())
        try:
            pieces = list(pool.map(lambda r: _run_one(r, options, reduce, keep), runs))
        except BaseException:
            cancel.set()
            pool.shutdown(wait=True, cancel_futures=True)
            raise
        pool.shutdown()
    return _table(pieces, names) if names is not None else pieces


def _on_base(base, values):
    if base is None:
        raise TypeError("runs given as parameter values need base=, the Run they change")
    return base.copy(set=values)
