#!/usr/bin/env bash
# Times 1,000-year normal runs of the three bundled examples (evergreen
# needleleaf and deciduous broadleaf forest at Oak Ridge, C3 grass at
# Hamilton), each with its binary outputs off and with its own outputs (the
# daily, monthly, annual-average and annual files and the screen lines), on
# one core, and prints the simulated years per second (best and median of
# TIMING_RUNS runs). An example that reads its CO2 from a file of 50 years
# holds it at the init file's constant value for its 1,000-year runs.
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/timing.sh

timing_build
for example in enf_oakridge dbf_oakridge c3grass_hamilton; do
  for outputs in off outputs; do
    timing_prepare "$example.ini" "$outputs" time.simyears=1000 co2.varco2=0
    timing_run
    label="$example, outputs $([ "$outputs" = off ] && echo off || echo on)"
    timing_report "$label" 1000 "simulated years"
  done
done
