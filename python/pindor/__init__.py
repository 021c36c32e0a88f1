"""Pindor, a point ecosystem model of the water, carbon and nitrogen of one
stand, run in memory from Python.

    import pindor
    run = pindor.read("enf_oakridge.ini", set={"epc.leaf_cn": 35})
    run.params["site.lat"] = 36.5
    result = run.run(daily=["daily_npp", "proj_lai"], annual=["soilc"])
    result.daily          # an xarray Dataset, laid out as pindor-export's NetCDF
    result.annual_text    # a pandas DataFrame of the annual summary

read() gives a Run (the inputs of one run, a value), Run.run() a Result;
every failure raises RunError with the model's own messages. run_many() runs
many runs on local threads or on a Dask cluster. parameters() and outputs()
are the tables of the input parameters and the output variables.
"""

from . import _pindor
from ._pindor import Cancel
from .catalogue import outputs
from .datasets import Result, to_convention
from .errors import ParameterError, RunError
from .inputs import MET_COLUMNS, MET_UNITS, Met, Params, Run, parameters, read
from .many import run_many

__version__ = _pindor.project_version()
model_version = _pindor.model_version()

__all__ = ["Cancel", "MET_COLUMNS", "MET_UNITS", "Met", "ParameterError", "Params", "Result", "Run",
           "RunError", "model_version", "outputs", "parameters", "read", "run_many",
           "to_convention"]
