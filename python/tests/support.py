"""What the tests of the Python package share: a scratch copy of the bundled
examples, runs of the command line in it, and the first difference between
a run's outputs and the files of another."""

import os
import shutil
import subprocess
import tempfile
import unittest

import numpy as np

PINDOR = os.environ["PINDOR"]
PINDOR_EXPORT = os.environ.get("PINDOR_EXPORT", "")
EXAMPLES = os.environ["PINDOR_EXAMPLES"]

# The output files of a run with prefix P, by the kind of Result.raw().
OUTPUT_FILES = {
    "daily": ".dayout",
    "monthly_average": ".monavgout",
    "annual_average": ".annavgout",
    "annual": ".annout",
    "annual_text": "_ann.txt",
}
_RECORDS_PER_YEAR = {"daily": 365, "monthly_average": 12, "annual_average": 1, "annual": 1}


class ExamplesDir:
    """The bundled examples copied into a fresh temporary directory (its
    outputs/ empty), which is the current directory while it is in use."""

    def __enter__(self):
        self._tmp = tempfile.TemporaryDirectory()
        self.path = os.path.join(self._tmp.name, "examples")
        shutil.copytree(EXAMPLES, self.path, ignore=shutil.ignore_patterns("outputs", "python"))
        os.mkdir(os.path.join(self.path, "outputs"))
        self._cwd = os.getcwd()
        os.chdir(self.path)
        return self

    def __exit__(self, *exc):
        os.chdir(self._cwd)
        self._tmp.cleanup()

    def file(self, name):
        with open(os.path.join(self.path, name), "rb") as f:
            return f.read()


def command_line(*args, cwd=None):
    """Runs pindor; (exit status, standard output, standard error)."""
    p = subprocess.run([PINDOR, *args], cwd=cwd, capture_output=True, text=True)
    return p.returncode, p.stdout, p.stderr


def set_args(values):
    """--set NAME=VALUE arguments."""
    return [a for name, value in values.items() for a in ("--set", f"{name}={value}")]


def first_difference(result, kind, expected, codes):
    """Where a run's output differs from the bytes of a file: "" when they are
    the same, otherwise the first differing variable, year and record."""
    if kind == "annual_text":
        got = result.raw(kind).encode()
        if got == expected:
            return ""
        a, b = got.splitlines(), expected.splitlines()
        line = next((i for i, (x, y) in enumerate(zip(a, b)) if x != y), min(len(a), len(b)))
        return f"annual text line {line + 1}: {a[line:line + 1]} != {b[line:line + 1]}"
    got = result.raw(kind)
    if got is None:
        return f"{kind}: no output in memory, the file holds {len(expected)} bytes"
    if got.tobytes() == expected:
        return ""
    want = np.frombuffer(expected, dtype=np.float32)
    if want.size % len(codes) or want.size != got.size:
        return f"{kind}: {got.size} values in memory, {want.size} in the file"
    want = want.reshape(-1, len(codes))
    record, column = np.argwhere(got.view(np.uint32) != want.view(np.uint32))[0]
    per_year = _RECORDS_PER_YEAR[kind]
    return (f"{kind}: code {codes[column]} in year {record // per_year} (from 0), record "
            f"{record % per_year + 1} of the year: {got[record, column]!r} != "
            f"{want[record, column]!r}")


class OutputsTestCase(unittest.TestCase):
    def assertOutputsEqualFiles(self, result, prefix, kinds=OUTPUT_FILES, where=""):
        """Every output of result equals the file of prefix, byte for byte."""
        for kind in kinds:
            with open(prefix + OUTPUT_FILES[kind], "rb") as f:
                expected = f.read()
            codes = result.codes(kind) if kind != "annual_text" else None
            self.assertEqual(first_difference(result, kind, expected, codes), "",
                             f"{where} {prefix}{OUTPUT_FILES[kind]}")
