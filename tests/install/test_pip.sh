#!/usr/bin/env bash
# pip install . as a Python user runs it: a virtual environment on Debian's
# Python (with its numpy, pandas and xarray), pip install --no-build-isolation
# of the source tree into it (offline: setup.py runs the project's CMake),
# then, outside the source tree, import pindor and run a bundled example in
# memory: its annual outputs are the command line's byte for byte.
# Usage: test_pip.sh SOURCE_DIR PINDOR VERSION
set -euo pipefail
src=$(realpath "$1") pindor=$(realpath "$2") version=$3
# shellcheck source=tests/install/support.sh
source "$src/tests/install/support.sh"

# The module builds with at most 4 jobs (CI has 2 cores).
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$(n=$(nproc); echo $((n < 4 ? n : 4)))}
/usr/bin/python3 -m venv --system-site-packages "$work/venv"
(cd "$src" && "$work/venv/bin/pip" install --no-build-isolation --no-cache-dir --no-index \
  --quiet .) >"$work/pip.log" 2>&1 || { cat "$work/pip.log"; fail "pip install . failed"; }

cp -r "$src/examples" "$work/examples"
rm -rf "$work/examples/outputs" && mkdir "$work/examples/outputs"
(cd "$work/examples" && "$pindor" c3grass_hamilton.ini >/dev/null 2>&1) ||
  fail "pindor c3grass_hamilton.ini failed"

cd "$work/examples"
"$work/venv/bin/python" - "$work" "$version" <<'PY'
import os
import sys

import pindor

work, version = sys.argv[1], sys.argv[2]
where = os.path.dirname(pindor.__file__)
assert where.startswith(os.path.join(work, "venv")), f"pindor imported from {where}"
assert pindor.__version__ == version, f"__version__ {pindor.__version__}, the build's {version}"
for shipped in ("py.typed", "__init__.pyi"):
    assert os.path.exists(os.path.join(where, shipped)), f"the package has no {shipped}"
# The stubs name everything the package exports.
import ast
with open(os.path.join(where, "__init__.pyi"), encoding="utf-8") as f:
    stub = ast.parse(f.read())
typed = {n.name for n in stub.body if isinstance(n, (ast.ClassDef, ast.FunctionDef))}
typed |= {n.target.id for n in stub.body if isinstance(n, ast.AnnAssign)}
missing = set(pindor.__all__) - typed
assert not missing, f"__init__.pyi lacks {sorted(missing)}"

result = pindor.read("c3grass_hamilton.ini").run()
with open("outputs/c3grass_hamilton.annout", "rb") as f:
    assert result.raw("annual").tobytes() == f.read(), "the annual output differs from pindor's"
with open("outputs/c3grass_hamilton_ann.txt", encoding="ascii") as f:
    assert result.raw("annual_text") == f.read(), "the annual text differs from pindor's"
PY
echo "pip install: pindor $version from a virtual environment matches the command line"
