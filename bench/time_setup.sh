#!/usr/bin/env bash
# Times the setup of a run of each bundled example: a run with no simulated
# year (every input read, the met arrays built, the loop set up, the output
# files and the run record written), less the start of a process that does
# nothing but print its usage line, on one core, best and median of
# TIMING_RUNS runs (default 20).
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/timing.sh
export TIMING_RUNS=${TIMING_RUNS:-20}

timing_build
timing_scratch
timing_any_status=1 timing_run "$PWD/build-release/pindor"  # no argument: the usage line
start_best=$timing_best start_median=$timing_median
printf 'process start: %.2f ms (median %.2f ms)\n' \
  "$(awk -v t="$start_best" 'BEGIN { print t * 1000 }')" \
  "$(awk -v t="$start_median" 'BEGIN { print t * 1000 }')"
for example in enf_oakridge dbf_oakridge c3grass_hamilton; do
  timing_prepare "$example.ini" outputs time.simyears=0
  timing_run
  awk -v e="$example" -v b="$timing_best" -v m="$timing_median" -v sb="$start_best" \
    -v sm="$start_median" -v k="$TIMING_RUNS" 'BEGIN {
      printf "%s setup: %.2f ms (median of %d runs: %.2f ms) beyond the process start\n",
        e, (b - sb) * 1000, k, (m - sm) * 1000 }'
done
