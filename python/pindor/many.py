"""Many runs at once: on local threads (a run releases the GIL while it runs)
or on a Dask cluster, where each run travels as its inputs."""

from concurrent.futures import ThreadPoolExecutor

import numpy as np

from . import _pindor
from .datasets import annual_rows, variable_names
from .errors import RunError, refused
from .inputs import Run


# The columns of the annual text by the names of the batch's annual table
# (annual.csv): the column's header, its UDUNITS units and its meaning.
ANNUAL_TEXT_COLUMNS = {
    "prcp": ("ann PRCP", "cm yr-1", "annual total precipitation"),
    "tavg": ("ann Tavg", "degC", "annual average air temperature"),
    "maxlai": ("max LAI", "m2 m-2", "annual maximum of the projected leaf area index"),
    "et": ("ann ET", "mm yr-1", "annual total evapotranspiration"),
    "outflow": ("ann OF", "mm yr-1", "annual total outflow"),
    "npp": ("ann NPP", "g m-2 yr-1", "annual total net primary production, as carbon mass"),
    "nbp": ("ann NBP", "g m-2 yr-1", "annual total net biome production, as carbon mass"),
}
# The text's own headers name the same columns.
_BY_HEADER = {header: name for name, (header, _, _) in ANNUAL_TEXT_COLUMNS.items()}


def reduced_name(name):
    """The name a reduced Dataset gives a variable: an annual text column by
    its name in annual.csv ("ann NPP": "npp"), an output by its catalogue name."""
    return _BY_HEADER.get(name, name)


def _reduced(result, names):
    """The variables names of one result, each as (years, values, attributes):
    columns of the annual text ("npp", or "ann NPP" as its header says) or
    variables of the annual output ("soilc"). Plain arrays: it runs on the
    run's thread, holding the GIL."""
    text_names, rows = annual_rows(result.raw("annual_text"))
    codes = result.codes("annual") or []
    annual = dict(zip(variable_names(codes), range(len(codes))))
    if codes:
        first_year = 0 if result.spinup else result._info["simstartyear"]
        years = first_year + np.arange(result.raw("annual").shape[0])
    found = {}
    for name in names:
        column = ANNUAL_TEXT_COLUMNS.get(reduced_name(name))
        if column is not None and column[0] in text_names:
            attrs = {"units": column[1], "long_name": column[2]}
            found[name] = (rows[:, 0].astype(np.int64), rows[:, text_names.index(column[0])],
                           attrs)
        elif name in annual:
            column = annual[name]
            attrs = _pindor.output_attributes(codes[column], "annual")
            attrs = {k: attrs[k] for k in ("units", "long_name", "cell_methods") if attrs[k]}
            attrs["pindor_code"] = np.int32(codes[column])
            found[name] = (years, result.raw("annual")[:, column], attrs)
        else:
            raise refused(f"{name} is neither a column of the annual text nor a variable of "
                          "the annual output")
    return found


def _parameter_coordinates(runs, given):
    """The parameters along run, as the study dataset has them: those given
    as values (given, the names of the dicts) or else those whose values
    differ between the runs; each named with "_" for "." (epc_leaf_cn), its
    table name in pindor_parameter, its units."""
    from .inputs import _parameter_rows

    rows = _parameter_rows()
    if given:
        names = [n for n in rows if n in given]
    else:
        names = [n for n in rows if len({repr(r.params.get(n)) for r in runs}) > 1]
    coords = {}
    for name in names:
        row = rows[name]
        values = [r.params.get(name) for r in runs]
        numeric = row["type"] in ("int", "flag", "double") or all(
            isinstance(v, (int, float)) for v in values)
        data = np.array(values, dtype=float if numeric else object)
        attrs = {"pindor_parameter": name, "long_name": row["meaning"]}
        if numeric and row["cf_units"]:
            attrs["units"] = row["cf_units"]
        if numeric and row["unit"]:
            attrs["pindor_units"] = row["unit"]
        coords[name.replace(".", "_")] = ("run", data, attrs)
    return coords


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


def _table(pieces, names, coords):
    """The reduced pieces of every run as one Dataset with dimensions run and
    year, the parameters along run as coordinates; a failed run's rows are
    NaN, its status "failed" and its message in the variable message."""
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
    table = xr.Dataset({reduced_name(name): (("run", "year"), data[name], attrs.get(name, {}))
                        for name in names},
                       coords={"run": np.arange(len(pieces)),
                               "year": np.array(years, dtype=np.int64), **coords})
    failed = [isinstance(p, RunError) for p in pieces]
    table["status"] = ("run", np.array(["failed" if f else "ok" for f in failed], dtype=object))
    table["message"] = ("run", np.array([str(p) if f else "" for p, f in zip(pieces, failed)],
                                        dtype=object))
    return table


def run_many(runs, client=None, jobs=None, *, base=None, reduce=None, errors="raise",
             progress=False, chunk=None, **options):
    """Runs many runs and returns what each gives, in their order.

    runs: Run objects, or dicts of parameter values applied to a copy of
        base (a Run), e.g. run_many([{"epc.leaf_cn": 30}, {"epc.leaf_cn": 40}],
        base=run).
    client: a distributed.Client; the runs travel to its workers as their
        inputs (texts, settings, series, met days) and run there. Without
        one they run on jobs local threads (default: the CPUs this process
        may use, as its affinity mask, its cgroup's CPU quota and
        SLURM_CPUS_PER_TASK say).
    chunk: on a Dask client, the runs one task runs (default: the runs
        spread over about four tasks per worker thread, at most 200 a task).
        The met days that runs share travel once to each worker that needs
        them, not with every run.
    reduce: None gives each run's Result. A list of names of annual
        variables (columns of the annual text by their names in annual.csv,
        such as "npp" or "et", or by their headers, "ann NPP"; variables of
        the annual output such as "soilc", which then form the run's annual
        output unless annual= is given) gives one xarray Dataset of them with
        dimensions run and year, each with its units, the parameters that
        the runs set (or that differ between them) as coordinates along run
        (epc_leaf_cn, with pindor_parameter "epc.leaf_cn" and its units), and
        the run's status and message, as pindor-batch dataset lays out a
        study. A function is applied to each Result where
        the run ran, and the list of what it returns is given.
    errors: "raise" raises the first failure (RunError); "keep" gives the
        RunError in the place of a failed run's result (in a reduced Dataset:
        NaN rows, status "failed" and the message in its variable message).
    progress: True shows a progress bar of the runs on standard error (tqdm;
        on a Dask client, Dask's own progress display).
    options: passed to Run.run (daily=, monthly=, annual_average=, annual=,
        restart=, files=, and on local threads cancel=); echo is not taken.
    On local threads, Ctrl-C (or the failure that raises) stops the running
    runs at their next simulated year and starts no further run.
    """
    if errors not in ("raise", "keep"):
        raise ValueError('errors is "raise" or "keep"')
    if "echo" in options:
        raise TypeError("run_many does not echo messages: each Result holds its own")
    given = set().union(*(r for r in runs if not isinstance(r, Run)))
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
        pieces = _on_dask(client, runs, chunk, options, reduce, keep, progress)
    elif (jobs or _pindor.default_workers()) == 1 or len(runs) <= 1:
        with _bar(progress, len(runs)) as bar:
            pieces = []
            for r in runs:
                pieces.append(_run_one(r, options, reduce, keep))
                bar.update(1)
    else:
        # Ctrl-C (or any failure that ends the batch) cancels the running
        # runs, which stop at their next simulated year, and starts no other.
        cancel = options.get("cancel") or _pindor.Cancel()
        options = dict(options, cancel=cancel)
        pool = ThreadPoolExecutor(max_workers=jobs or _pindor.default_workers())
        try:
            with _bar(progress, len(runs)) as bar:
                futures = [pool.submit(_run_one, r, options, reduce, keep) for r in runs]
                for f in futures:
                    f.add_done_callback(lambda _: bar.update(1))
                pieces = [f.result() for f in futures]  # the first failure in order raises
        except BaseException:
            cancel.set()
            pool.shutdown(wait=True, cancel_futures=True)
            raise
        pool.shutdown()
    if names is None:
        return pieces
    return _table(pieces, names, _parameter_coordinates(runs, given))


def _chunk_size(client, runs, chunk):
    if chunk is not None:
        if isinstance(chunk, bool) or not isinstance(chunk, int) or chunk < 1:
            raise ValueError(f"chunk is a number of runs, at least 1, not {chunk!r}")
        return chunk
    threads = sum(w.get("nthreads", 1) for w in client.scheduler_info()["workers"].values())
    return max(1, min(200, -(-len(runs) // (4 * max(1, threads)))))


def _on_dask(client, runs, chunk, options, reduce, keep, progress):
    """The runs on a Dask client in tasks of chunk runs each, runs that share
    met days next to each other; each distinct met days scattered once (a
    worker fetches it once and keeps it while the batch runs), each run sent
    as its inputs without them. What each run gives, in the runs' order."""
    from .inputs import _travelling

    items, mets = [], {}
    for run in runs:
        state, met, line, series = _travelling(run)
        key = None if met is None else met.identity
        if key is not None:
            mets.setdefault(key, met)
        items.append((state, key, line, series))
    order = {key: i for i, key in enumerate(mets)}
    # Runs of the same met days together, in their order otherwise.
    by_met = sorted(range(len(runs)), key=lambda i: -1 if items[i][1] is None
                    else order[items[i][1]])
    size = _chunk_size(client, runs, chunk)
    scattered = dict(zip(mets, client.scatter(list(mets.values()), hash=False)))
    places = [by_met[start:start + size] for start in range(0, len(by_met), size)]
    # The runs' inputs too travel as data, not inside the task graph.
    chunks = client.scatter([[items[i] for i in part] for part in places], hash=False)
    futures = [client.submit(_run_chunk, chunk,
                             {k: scattered[k] for k in {items[i][1] for i in part} - {None}},
                             options, reduce, keep, pure=False)
               for part, chunk in zip(places, chunks)]
    if progress:
        from distributed import progress as dask_progress

        dask_progress(futures)
    pieces = [None] * len(runs)
    for part, got in zip(places, client.gather(futures)):
        for i, piece in zip(part, got):
            pieces[i] = piece
    return pieces


def _run_chunk(items, mets, options, reduce, keep_errors):
    """The runs of one Dask task, where it runs: items as _travelling gives
    them with the met days by their key in mets."""
    from .inputs import _run_from_state

    return [_run_one(_run_from_state(state, None if key is None else mets[key], line, series),
                     options, reduce, keep_errors)
            for state, key, line, series in items]


def _bar(shown, total):
    """A progress bar of total runs on standard error, or one that shows nothing."""
    from tqdm import tqdm

    return tqdm(total=total, disable=not shown, unit="run", desc="pindor runs")


def _on_base(base, values):
    if base is None:
        raise TypeError("runs given as parameter values need base=, the Run they change")
    return base.copy(set=values)
