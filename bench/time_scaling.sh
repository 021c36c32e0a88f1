#!/usr/bin/env bash
# Runs N copies of the 1,000-year evergreen run with the binary outputs off
# at once, for N = 1, 2, 4, ... and the number of cores (or MAX_PROCESSES),
# and prints the total simulated years per second of the N
# processes (best and median of TIMING_RUNS rounds) and the share of the
# one-process rate that each process keeps. With SCALING_PIN=1 process k runs
# on core k; by default the system places them (on a virtual machine, cores
# that are numbered apart may share one physical core).
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/timing.sh

timing_build
timing_prepare enf_oakridge.ini off time.simyears=1000
cores=$(nproc)
max=${MAX_PROCESSES:-$cores}
[ "$max" -le "$cores" ] || max=$cores
# Each process works in its own directory: the inputs shared, the outputs apart.
for ((k = 0; k < max; k++)); do
  mkdir -p "$timing_dir/p$k/outputs"
  for input in epc met co2 enf_oakridge.ini; do ln -s "../$input" "$timing_dir/p$k/$input"; done
done
pindor=$PWD/build-release/pindor

# Wall seconds of one round of n processes started together.
round() {
  local n=$1 start end k pids=()
  start=$EPOCHREALTIME
  for ((k = 0; k < n; k++)); do
    if [ "${SCALING_PIN:-0}" = 1 ]; then
      (cd "$timing_dir/p$k" && exec taskset -c "$k" "$pindor" "${timing_args[@]}" >run.txt) &
    else
      (cd "$timing_dir/p$k" && exec "$pindor" "${timing_args[@]}" >run.txt) &
    fi
    pids+=($!)
  done
  wait "${pids[@]}"
  end=$EPOCHREALTIME
  awk -v s="$start" -v e="$end" 'BEGIN { printf "%.4f\n", e - s }'
}

runs=${TIMING_RUNS:-5}
one=
counts=()
for ((n = 1; n < max; n *= 2)); do counts+=("$n"); done
counts+=("$max")
for n in "${counts[@]}"; do
  times=()
  for ((r = 0; r < runs; r++)); do times+=("$(round "$n")"); done
  timing_stats "${times[@]}"
  [ -n "$one" ] || one=$timing_best
  awk -v n="$n" -v b="$timing_best" -v m="$timing_median" -v one="$one" -v k="$runs" 'BEGIN {
    printf "%2d processes: %6.0f years per second in all (median of %d rounds: %6.0f), %3.0f%% of one process each\n",
      n, n * 1000 / b, k, n * 1000 / m, 100 * one / b }'
done
