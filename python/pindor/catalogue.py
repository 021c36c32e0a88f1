"""The output catalogue: every output code with its variable, and the names
by which a run selects its outputs."""

import difflib
import functools
import numbers

from . import _pindor
from .errors import RunError


@functools.lru_cache(maxsize=None)
def _catalogue():
    rows = _pindor.outputs()
    by_name = {}
    for r in rows:
        by_name[r["label"]] = r["code"]
        by_name[r["record"] + "." + r["field"]] = r["code"]
    return rows, by_name, frozenset(r["code"] for r in rows)


def outputs():
    """The output catalogue as a pandas DataFrame indexed by code: label (the
    variable's name in the Datasets, as in docs/outputs.md and the NetCDF
    export), record, field, units, meaning and standard_name (CF, where one
    names exactly this quantity)."""
    import pandas as pd

    return pd.DataFrame(_catalogue()[0]).set_index("code")


def code_of(variable, checked=True):
    """The output code of a variable given by its label ("daily_npp"), its
    record and field ("summary.daily_npp") or its code (620 or "620").
    A code that names no variable is refused unless checked is False (the
    model then refuses it as it refuses such a code in a file)."""
    _, by_name, codes = _catalogue()
    if isinstance(variable, numbers.Integral) and not isinstance(variable, bool):
        code = int(variable)
    elif isinstance(variable, str) and variable.strip().lstrip("-").isdigit():
        code = int(variable)
    elif isinstance(variable, str):
        if variable in by_name:
            return by_name[variable]
        close = difflib.get_close_matches(variable, by_name, n=3)
        hint = "; the closest names are " + ", ".join(close) if close else ""
        raise RunError(f"Error: unknown output variable {variable!r}{hint}")
    else:
        raise RunError(f"Error: an output variable is a name or a code, not {variable!r}")
    if checked and code not in codes:
        raise RunError(f"Error: output code {code} names no variable")
    return code


def codes_of(variables, checked=True):
    """The codes of a list of variables (a single name or code counts as a
    list of one)."""
    if isinstance(variables, (str, numbers.Integral)):
        variables = [variables]
    return [code_of(v, checked) for v in variables]
