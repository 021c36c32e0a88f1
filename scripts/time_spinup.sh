#!/usr/bin/env bash
# Times the spinup of the bundled evergreen needleleaf example on one met year
# (the first year of its weather, blocks of 100 years) with every binary
# output off, on one core, and prints the spinup years and the simulated
# years per second.
set -euo pipefail
cd "$(dirname "$0")/.."

cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build build-release -j 4 --target pindor >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r examples/epc examples/met examples/co2 "$work"/
mkdir -p "$work/outputs"
# The spinup example on one met year, with the binary outputs off.
awk '
  /^TIME_DEFINE/ { block = "time"; line = 0 }
  /^OUTPUT_CONTROL/ { block = "out"; line = 0 }
  {
    line++
    if (block == "time" && line == 2) sub(/^[0-9]+/, "1")
    if (block == "out" && line >= 3 && line <= 7) sub(/^[0-9]+/, "0")
    print
  }' examples/enf_oakridge_spinup.ini >"$work/enf_spinup_1yr.ini"

cd "$work"
core=${PINDOR_BENCH_CORE:-0}
start=$(date +%s.%N)
taskset -c "$core" "$OLDPWD/build-release/pindor" enf_spinup_1yr.ini >spinup.txt
end=$(date +%s.%N)
cat spinup.txt
years=$(sed -n 's/^SPINUP: number of years = //p' spinup.txt)
awk -v s="$start" -v e="$end" -v y="$years" \
  'BEGIN { t = e - s; printf "%d spinup years in %.3f s: %.0f years per second\n", y, t, y / t }'
