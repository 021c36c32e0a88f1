#!/usr/bin/env bash
# The R package in the build tree, for CTest.
#   test_package.sh install TOP BUILD   R CMD INSTALL of a copy of r/pindor into BUILD/lib, on
#                                       the Pindor that pkg-config finds
#   test_package.sh test TOP BUILD      its testthat tests, against $PINDOR
#   test_package.sh prefix TOP BUILD    cmake --install of the build into BUILD/prefix, the
#                                       package installed on it by PKG_CONFIG_PATH alone
#                                       (BUILD/prefix-lib), and its testthat tests run on it
#   test_package.sh check TOP BUILD     R CMD check --no-manual of the source tarball (the
#                                       bundled sources), its tests against $PINDOR; no
#                                       ERROR, WARNING or NOTE but the installed size
#   test_package.sh examples TOP BUILD  the examples of examples/r, small, in a copy of
#                                       examples/ (the NetCDF file made by $PINDOR_EXPORT)
set -euo pipefail
step=$1 top=$2 build=$3 top_build=$(dirname "$3")
case $step in
  install)
    rm -rf "$build/stage" "$build/lib"
    mkdir -p "$build/lib"
    cp -R "$top/r/pindor" "$build/stage"
    pkg-config --exists pindor || { echo "no pindor.pc on PKG_CONFIG_PATH"; exit 1; }
    MAKEFLAGS=-j${PINDOR_R_JOBS:-2} R CMD INSTALL --no-test-load --library="$build/lib" "$build/stage" > "$build/install.log" 2>&1 ||
      { tail -40 "$build/install.log"; exit 1; }
    ;;
  test)
    cd "$top/r/pindor/tests"
    R_LIBS="$build/lib" Rscript -e 'library(pindor)' \
      -e 'testthat::test_dir("testthat", load_package = "none", stop_on_failure = TRUE, reporter = "summary")'
    ;;
  prefix)
    rm -rf "$build/prefix" "$build/prefix-lib" "$build/prefix-stage"
    mkdir -p "$build/prefix-lib"
    cmake --install "$top_build" --prefix "$build/prefix" > /dev/null
    cp -R "$top/r/pindor" "$build/prefix-stage"
    PKG_CONFIG_PATH=$build/prefix/lib/pkgconfig \
      R CMD INSTALL --library="$build/prefix-lib" "$build/prefix-stage" > "$build/prefix.log" 2>&1 ||
      { tail -40 "$build/prefix.log"; exit 1; }
    grep -q "found by pkg-config" "$build/prefix.log"
    ldd "$build/prefix-lib/pindor/libs/pindor.so" | grep -q "$build/prefix/.*libpindor"
    cd "$top/r/pindor/tests"
    R_LIBS="$build/prefix-lib" Rscript -e 'library(pindor)' \
      -e 'testthat::test_dir("testthat", load_package = "none", stop_on_failure = TRUE, reporter = "summary")'
    ;;
  check)
    rm -rf "$build/check"
    mkdir -p "$build/check"
    MAKEFLAGS=-j${PINDOR_R_JOBS:-2} PINDOR_BUNDLED=1 \
      bash "$top/r/build_package.sh" --check "$build/check" > "$build/check.log" 2>&1 ||
      { tail -60 "$build/check.log"; exit 1; }
    log=$build/check/pindor.Rcheck/00check.log
    grep -E "^Status:" "$log"
    # Only the size of the library (its debugging information) may be noted.
    if grep -E "\.\.\. (ERROR|WARNING|NOTE)" "$log" | grep -v "installed package size ... NOTE"; then
      exit 1
    fi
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
