#!/usr/bin/env bash
# Builds Pindor and runs a bundled example (default: the evergreen forest at
# Oak Ridge). Usage: bash scripts/run_example.sh [enf_oakridge|dbf_oakridge|c3grass_hamilton]
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

example=${1:-enf_oakridge}
if [ ! -f "examples/$example.ini" ]; then
  echo "No such example: examples/$example.ini"
  exit 1
fi
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF >/dev/null
cmake --build build -j "$(nproc 2>/dev/null || echo 2)" --target pindor >/dev/null

mkdir -p examples/outputs
(cd examples && ../build/pindor "$example.ini")
echo
echo "Outputs of $example are in examples/outputs/:"
ls -l examples/outputs/ | grep "$example" || true
echo
echo "Annual summary (examples/outputs/${example}_ann.txt):"
cat "examples/outputs/${example}_ann.txt"
