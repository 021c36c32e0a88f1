#!/usr/bin/env bash
# Times a 1,000-year normal run of the bundled evergreen needleleaf example
# with every binary output off (only the annual text file is written), on one
# core, and prints the simulated years per second.
set -euo pipefail
cd "$(dirname "$0")/.."

cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build build-release -j 4 --target pindor >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r examples/epc examples/met examples/co2 "$work"/
mkdir -p "$work/outputs"
# The example with 1000 simulated years, the four binary outputs and the
# on-screen lines off.
awk '
  /^TIME_DEFINE/ { block = "time"; line = 0 }
  /^OUTPUT_CONTROL/ { block = "out"; line = 0 }
  {
    line++
    if (block == "time" && line == 3) sub(/^[0-9]+/, "1000")
    if (block == "out" && line >= 3 && line <= 7) sub(/^[0-9]+/, "0")
    print
  }' examples/enf_oakridge.ini >"$work/enf_1000.ini"

cd "$work"
core=${PINDOR_BENCH_CORE:-0}
start=$(date +%s.%N)
taskset -c "$core" "$OLDPWD/build-release/pindor" enf_1000.ini >/dev/null
end=$(date +%s.%N)
years=$(($(wc -l <outputs/enf_oakridge_ann.txt) - 10))
awk -v s="$start" -v e="$end" -v y="$years" \
  'BEGIN { t = e - s; printf "%d simulated years in %.3f s: %.0f years per second\n", y, t, y / t }'
