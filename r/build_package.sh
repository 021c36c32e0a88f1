#!/usr/bin/env bash
# Makes the R package's source tarball, pindor_VERSION.tar.gz, in OUT (by
# default the current directory): a copy of r/pindor with the core's sources
# and the bundled examples in it, so that it installs with no Pindor present.
# With --check, then runs R CMD check --no-manual on it, offline.
# usage: r/build_package.sh [--check] [OUT]
set -euo pipefail
check=0
if [ "${1:-}" = --check ]; then check=1; shift; fi
top=$(cd "$(dirname "$0")/.." && pwd)
out=$(mkdir -p "${1:-.}" && cd "${1:-.}" && pwd)
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
cp -R "$top/r/pindor" "$stage/pindor"
(cd "$stage/pindor" && ./cleanup)
sh "$top/r/bundle.sh" "$top" "$stage/pindor"
(cd "$out" && R CMD build --no-build-vignettes "$stage/pindor")
version=$(sed -n 's/^Version: *//p' "$top/r/pindor/DESCRIPTION")
if [ $check = 1 ]; then
  (cd "$out" && _R_CHECK_CRAN_INCOMING_=false _R_CHECK_CRAN_INCOMING_REMOTE_=false \
    R CMD check --no-manual "pindor_$version.tar.gz")
fi
