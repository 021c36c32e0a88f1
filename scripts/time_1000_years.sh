#!/usr/bin/env bash
# Times a 1,000-year normal run of the bundled evergreen needleleaf example
# with every binary output off (only the annual text file is written), on one
# core, and prints the simulated years per second.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/timing.sh

timing_build
timing_prepare enf_oakridge.ini 3 1000  # line 3 of TIME_DEFINE: simulation years
timing_run
years=$(($(wc -l <"$timing_dir/outputs/enf_oakridge_ann.txt") - 10))
timing_report "$years" "simulated years"
