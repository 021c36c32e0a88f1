#!/usr/bin/python3
"""Compares the output files of runs made in different ways with a reference.

usage: compare_outputs.py REF LABEL=DIR [LABEL=DIR ...]

For every file of the reference directory REF (and of each other directory),
prints one Markdown table row: the file, then for each other directory whether
the file is byte for byte the same as the reference, and otherwise how much
its values differ: the largest relative difference |a - b| / max(|a|, |b|) of
a value, and the largest difference relative to the largest magnitude of the
same variable in the file (a value near 0 can differ by a large share of
itself and by very little of what that variable holds elsewhere).

The binary outputs are compared as 32-bit floats, one variable per output
code (the code list is taken from the run record P.run.json beside the file;
without it the whole file counts as one variable); a restart record as its 72
doubles (against the record's largest value) and its met year; the annual
text file and standard output as numbers (every word that is a number, the
other words must be equal; against the file's largest number); a run record
as JSON (numbers as numbers, a differing SHA-256 of an input said so); any
other file byte for byte.
"""
import json
import math
import os
import sys

import numpy as np

FLOAT32 = {".dayout": "daily_codes", ".monavgout": "daily_codes",
           ".annavgout": "daily_codes", ".annout": "annual_codes"}


def differences(a, b, columns=1):
    """How two equal-length float arrays differ: the largest relative
    difference of a value, and, with the values laid out in rows of
    `columns` (one column: the whole array), the column whose largest
    difference is the largest share of its largest magnitude, that share and
    that difference, and how many of how many values differ."""
    a = a.astype(np.float64)
    b = b.astype(np.float64)
    if not a.size or a.size % columns:
        columns = 1
    diff = np.abs(a - b)
    scale = np.maximum(np.abs(a), np.abs(b))
    with np.errstate(invalid="ignore", divide="ignore"):
        rel = np.where(diff == 0.0, 0.0, diff / scale)
        col_diff = diff.reshape(-1, columns).max(axis=0, initial=0.0)
        col_scale = scale.reshape(-1, columns).max(axis=0, initial=0.0)
        share = np.where(col_diff == 0.0, 0.0, col_diff / col_scale)
    j = int(np.argmax(share))
    return {"rel": float(rel.max(initial=0.0)), "column": j, "share": float(share[j]),
            "diff": float(col_diff[j]), "n": int(np.count_nonzero(diff)), "total": a.size}


def as_number(word):
    try:
        value = float(word)
    except (TypeError, ValueError):
        return None
    return value if math.isfinite(value) else None


def compare_text(a, b):
    wa = a.decode("utf-8", "replace").split()
    wb = b.decode("utf-8", "replace").split()
    if len(wa) != len(wb):
        return f"differs: {len(wb)} words instead of {len(wa)}"
    xs, ys = [], []
    for x, y in zip(wa, wb):
        nx, ny = as_number(x), as_number(y)
        if nx is None or ny is None:
            if x != y:
                return f"differs: the text '{y}' instead of '{x}'"
            continue
        xs.append(nx)
        ys.append(ny)
    return differences(np.array(xs), np.array(ys))


def leaves(value, path=""):
    """The leaves of a JSON value as (path, value) pairs."""
    if isinstance(value, dict):
        for k, v in value.items():
            yield from leaves(v, f"{path}.{k}")
    elif isinstance(value, list):
        for i, v in enumerate(value):
            yield from leaves(v, f"{path}[{i}]")
    else:
        yield path, value


def compare_json(a, b):
    la, lb = list(leaves(json.loads(a))), list(leaves(json.loads(b)))
    if [p for p, _ in la] != [p for p, _ in lb]:
        return "differs: its fields differ"
    xs, ys, notes = [], [], set()
    for (path, x), (_, y) in zip(la, lb):
        if x == y:
            continue
        if isinstance(x, (int, float)) and isinstance(y, (int, float)):
            xs.append(float(x))
            ys.append(float(y))
        elif path.endswith("sha256"):
            notes.add("the SHA-256 of an input that differs")
        else:
            return f"differs: {path} is {y!r} instead of {x!r}"
    parts = []
    if xs:
        rel = differences(np.array(xs), np.array(ys))["rel"]
        parts.append(f"its numbers by up to {rel:.1e}")
    parts.extend(sorted(notes))
    return "differs: " + " and ".join(parts)


def code_list(path, key):
    """The codes of a binary output as the run record beside it lists them."""
    stem, _ = os.path.splitext(path)
    try:
        with open(stem + ".run.json", encoding="utf-8") as f:
            return json.load(f)[key]
    except (OSError, ValueError, KeyError):
        return []


def described(d, scale, code=None):
    """The cell text of the differences d; code: the variable of the worst
    column."""
    where = (f"; {code['variable']} by up to {d['diff']:.1e} {code['units']}".rstrip()
             if code else "")
    return (f"differs in {d['n']} of {d['total']} values, {d['rel']:.1e} "
            f"({d['share']:.1e} of {scale}{where})")


def compare_values(path, a, b):
    """How two files that differ differ, as the text of their cell."""
    _, ext = os.path.splitext(path)
    if ext in FLOAT32:
        if len(a) != len(b) or len(a) % 4:
            return f"differs: {len(b)} bytes instead of {len(a)}"
        codes = code_list(path, FLOAT32[ext])
        d = differences(np.frombuffer(a, "<f4"), np.frombuffer(b, "<f4"), max(len(codes), 1))
        if len(codes) > 1 and d["total"] % len(codes) == 0:
            return described(d, "its variable's largest value", codes[d["column"]])
        return described(d, "the file's largest value")
    if ext == ".rst":
        if len(a) != 584 or len(b) != 584:
            return f"differs: {len(b)} bytes instead of {len(a)}"
        ya, yb = (int(np.frombuffer(x[576:580], "<i4")[0]) for x in (a, b))
        if ya != yb:
            return f"differs: met year {yb} instead of {ya}"
        d = differences(np.frombuffer(a[:576], "<f8"), np.frombuffer(b[:576], "<f8"))
        return described(d, "the record's largest value")
    if path.endswith(".run.json"):
        return compare_json(a, b)
    if ext in (".txt", ".stdout"):
        d = compare_text(a, b)
        return described(d, "the file's largest number") if isinstance(d, dict) else d
    return "differs: bytes differ"


def cell(ref_dir, other_dir, name):
    pa, pb = os.path.join(ref_dir, name), os.path.join(other_dir, name)
    if not os.path.exists(pa) or not os.path.exists(pb):
        return "missing"
    with open(pa, "rb") as fa, open(pb, "rb") as fb:
        a, b = fa.read(), fb.read()
    if a == b:
        return "identical"
    return compare_values(pa, a, b)


def main(argv):
    if len(argv) < 3 or any("=" not in x for x in argv[2:]):
        sys.stderr.write(__doc__)
        return 1
    ref = argv[1]
    others = [x.split("=", 1) for x in argv[2:]]
    names = set()
    for d in [ref] + [d for _, d in others]:
        for root, _, files in os.walk(d):
            names.update(os.path.relpath(os.path.join(root, f), d) for f in files)
    print("| file | " + " | ".join(label for label, _ in others) + " |")
    print("|---|" + "---|" * len(others))
    same = [0] * len(others)
    for name in sorted(names):
        cells = [cell(ref, d, name) for _, d in others]
        same = [n + (c == "identical") for n, c in zip(same, cells)]
        print(f"| `{name}` | " + " | ".join(cells) + " |")
    print()
    for (label, _), n in zip(others, same):
        print(f"{label}: {n} of {len(names)} files identical")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
