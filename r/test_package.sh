#!/usr/bin/env bash
# The R package in the build tree, for CTest.
#   test_package.sh install TOP BUILD   R CMD INSTALL of a copy of r/pindor into BUILD/lib
#   test_package.sh test TOP BUILD      its testthat tests, against $PINDOR
#   test_package.sh examples TOP BUILD  the examples of examples/r, small, in a copy of
#                                       examples/ (the NetCDF file made by $PINDOR_EXPORT)
set -euo pipefail
step=$1 top=$2 build=$3
case $step in
  install)
    rm -rf "$build/stage" "$build/lib"
    mkdir -p "$build/lib"
    cp -R "$top/r/pindor" "$build/stage"
    PINDOR_SOURCE_DIR=$top MAKEFLAGS=-j${PINDOR_R_JOBS:-2} \
      R CMD INSTALL --no-test-load --library="$build/lib" "$build/stage" > "$build/install.log" 2>&1 ||
      { tail -40 "$build/install.log"; exit 1; }
    ;;
  test)
    cd "$top/r/pindor/tests"
    R_LIBS="$build/lib" Rscript -e 'library(pindor)' \
      -e 'testthat::test_dir("testthat", load_package = "none", stop_on_failure = TRUE, reporter = "summary")'
    ;;
  examples)
    dir=$(mktemp -d)
    trap 'rm -rf "$dir"' EXIT
    cp -R "$top/examples/." "$dir"
    cd "$dir"
    export R_LIBS="$build/lib"
    out=$(Rscript r/sensitivity.R --samples 4 --years 3 --cores 2)
    echo "$out"
    grep -q "Sobol indices from 32 runs of 3 years" <<< "$out"
    [ "$(grep -c '^epc\.' <<< "$out")" = 6 ]
    "$PINDOR" c3grass_hamilton.ini > /dev/null 2>&1
    "$PINDOR_EXPORT" c3grass_hamilton.ini --format netcdf > /dev/null 2>&1
    out=$(Rscript r/read_netcdf.R outputs/c3grass_hamilton.dayout.nc soilwater)
    echo "$out"
    grep -q "equal to the run in R: TRUE" <<< "$out"
    ;;
esac
