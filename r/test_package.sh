#!/usr/bin/env bash
# The R package in the build tree, for CTest.
#   test_package.sh install TOP BUILD   R CMD INSTALL of a copy of r/pindor into BUILD/lib
#   test_package.sh test TOP BUILD      its testthat tests, against $PINDOR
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
esac
