#!/usr/bin/env bash
# Builds Pindor and runs a bundled example. With no argument it runs the chain
# that the model is used for: the evergreen forest at Oak Ridge is spun up to a
# steady state of soil carbon (enf_oakridge_spinup.ini), which leaves its end
# state in a restart file, and a transient run 1975-2024 with rising CO2
# starts from it (enf_oakridge_transient.ini); its outputs are exported to
# CSV and NetCDF and drawn as an overview figure. With the name of an init file
# of examples/ it runs that one alone.
# Usage: bash scripts/run_example.sh [enf_oakridge|dbf_oakridge|c3grass_hamilton|...]
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc 2>/dev/null || echo 2)" --target pindor pindor-export >/dev/null
mkdir -p examples/outputs

run() {
  echo "== ../build/pindor $1.ini"
  (cd examples && ../build/pindor "$1.ini")
}

summary() {
  echo
  echo "Outputs of $1 are in examples/outputs/:"
  ls -l examples/outputs/ | grep " $1[._]" || true
  echo
  echo "Annual summary (examples/outputs/${1}_ann.txt):"
  cat "examples/outputs/${1}_ann.txt"
}

if [ $# -eq 0 ]; then
  run enf_oakridge_spinup
  echo "Steady state written to examples/outputs/enf_oakridge_spinup.rst"
  echo
  run enf_oakridge_transient
  summary enf_oakridge_transient
  echo
  echo "== ../build/pindor-export enf_oakridge_transient.ini"
  (cd examples && ../build/pindor-export enf_oakridge_transient.ini)
  tools/plot overview examples/outputs/enf_oakridge_transient
  exit 0
fi

example=$1
if [ ! -f "examples/$example.ini" ]; then
  echo "No such example: examples/$example.ini"
  exit 1
fi
run "$example"
summary "$example"
