#!/usr/bin/env bash
# Times the spinup of the bundled evergreen needleleaf example on one met year
# (the first year of its weather, blocks of 100 years) with every binary
# output off, on one core, and prints the spinup years and the simulated
# years per second (best and median of TIMING_RUNS runs).
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/timing.sh

timing_build
timing_prepare enf_oakridge_spinup.ini off time.metyears=1
timing_run
years=$(sed -n 's/^SPINUP: number of years = //p' "$timing_dir/run.txt")
timing_report "evergreen spinup" "$years" "spinup years"
