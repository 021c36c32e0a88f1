#!/usr/bin/env bash
# Counts the instructions of the release pindor with valgrind (repeatable on
# a noisy machine, where times are not): per simulated day of each bundled
# example with its binary outputs off (a 200-year run less a 100-year run,
# over 36,500 days) and for the setup of a run (a run with no simulated year).
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/timing.sh
command -v valgrind >/dev/null || { echo "valgrind is needed (apt-get install valgrind)"; exit 1; }

timing_build
pindor=$PWD/build-release/pindor
# Instructions of one run of the prepared arguments in the scratch directory.
count() {
  (cd "$timing_dir" && valgrind --tool=callgrind --callgrind-out-file=/dev/null "$pindor" \
    "${timing_args[@]}" 2>&1 >/dev/null | sed -n 's/.*Collected : //p')
}
for example in enf_oakridge dbf_oakridge c3grass_hamilton; do
  declare -A n=()
  for years in 0 100 200; do
    timing_prepare "$example.ini" off "time.simyears=$years" co2.varco2=0
    n[$years]=$(count)
  done
  awk -v e="$example" -v s="${n[0]}" -v a="${n[100]}" -v b="${n[200]}" 'BEGIN {
    printf "%s: %.0f instructions per simulated day, %.2f million for the setup\n",
      e, (b - a) / 36500, s / 1e6 }'
done
