#!/usr/bin/env bash
# Times a 1,000-year normal run of the bundled evergreen needleleaf example
# with every binary output off (only the annual text file is written), on one
# core, and prints the simulated years per second (best and median of
# TIMING_RUNS runs).
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/timing.sh

timing_build
timing_prepare enf_oakridge.ini off time.simyears=1000
timing_run
years=$(($(wc -l <"$timing_dir/outputs/enf_oakridge_ann.txt") - 10))
timing_report "evergreen, outputs off" "$years" "simulated years"
