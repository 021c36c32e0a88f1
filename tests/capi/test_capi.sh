#!/usr/bin/env bash
# The C interface against the command line: the bundled examples run by
# pindor in a copy of examples/, then by the C test program (compiled as C)
# through pindor_c.h in memory, which compares every output byte for byte.
# usage: test_capi.sh PINDOR CAPI_TEST EXAMPLES
set -euo pipefail
pindor=$1 capi_test=$2 examples=$3
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cp -r "$examples"/. "$dir"
cd "$dir"
for run in c3grass_hamilton dbf_oakridge enf_oakridge_spinup enf_oakridge_transient; do
  "$pindor" "$run.ini" > "outputs/$run.stdout" 2> /dev/null
done
"$pindor" dbf_oakridge.ini --set epc.leaf_cn=30 --set output.prefix=outputs/dbf_set \
  > outputs/dbf_set.stdout 2> /dev/null
"$capi_test" "$dir"
