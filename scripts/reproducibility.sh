#!/usr/bin/env bash
# How reproducible the results are: runs every chain of tests/reference/runs.txt
# (the bundled examples with their spinup and transient chains, and the
# reference runs) and the driver fixture three times,
#   1. the release build on the C library's default math path,
#   2. a second build at another optimization level (-O2 -g) on that path,
#   3. the release build with glibc made to use its SSE2 versions of exp, log
#      and pow (GLIBC_TUNABLES, default PINDOR_SSE2_TUNABLES below),
# and prints, per output file, whether runs 2 and 3 are identical to run 1
# and otherwise the largest relative difference of their values (a Markdown
# table, scripts/compare_outputs.py). It first checks through the dynamic
# loader that the tunables do turn FMA and AVX2 off.
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/timing.sh
sse2=${PINDOR_SSE2_TUNABLES:-glibc.cpu.hwcaps=-AVX2,-FMA,-FMA4,-AVX}

timing_build
cmake -S . -B build-repro-o2 -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF >/dev/null
cmake --build build-repro-o2 -j 4 --target pindor >/dev/null

# Which versions of exp, log and pow glibc takes under the environment "$@",
# from the features its loader has in use: FMA (CPUID 1 ECX bit 12) with AVX2
# (CPUID 7 EBX bit 5), else AVX (CPUID 1 ECX bit 28), else SSE2.
math_path() {
  local loader diag ecx ebx
  loader=$(ldd build-release/pindor | awk '/ld-linux/ { print $1 }')
  if ! diag=$(env "$@" "$loader" --list-diagnostics 2>/dev/null); then
    echo "unknown (this loader lists no diagnostics)"
    return
  fi
  ecx=$(sed -n 's/^x86.cpu_features.features\[0x0\].active\[0x2\]=//p' <<<"$diag")
  ebx=$(sed -n 's/^x86.cpu_features.features\[0x1\].active\[0x1\]=//p' <<<"$diag")
  if ((ecx & 0x1000)) && ((ebx & 0x20)); then
    echo "the FMA versions of exp, log and pow"
  elif ((ecx & 0x10000000)); then
    echo "the AVX versions of exp and log"
  else
    echo "the SSE2 versions of exp, log and pow"
  fi
}
default_path=$(math_path)
sse2_path=$(math_path GLIBC_TUNABLES="$sse2")
echo "default math path: $default_path"
echo "with GLIBC_TUNABLES=$sse2: $sse2_path"
if [ "$default_path" = "$sse2_path" ]; then
  echo "warning: the tunables do not change the math path on this machine" >&2
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The chains of tests/reference/runs.txt of a kind, one a line.
chains() {
  sed -nE "s/^$1: +//p" tests/reference/runs.txt
}
# Runs each chain of kind $1 in a fresh copy $3 of directory $2, its outputs
# in the copy's subdirectory $4, with the binary $5 under the environment
# "${@:6}"; every output file, standard output, standard error and exit
# status of the chains is gathered in $3.results.
run_chains() {
  local kind=$1 from=$2 dir=$3 out=$4 binary=$5 chain name status
  shift 5
  for chain in $(chains "$kind" | tr ' ' ','); do
    rm -rf "$dir" && cp -r "$from" "$dir" && rm -rf "${dir:?}/$out" && mkdir -p "$dir/$out"
    for name in ${chain//,/ }; do
      status=0
      (cd "$dir" && env "$@" "$binary" "$name.ini" >"$out/$name.stdout" 2>"$out/$name.stderr") ||
        status=$?
      echo "$status" >"$dir/$out/$name.rc"
    done
    mkdir -p "$dir.results" && cp "$dir/$out"/* "$dir.results/"
  done
}
# Runs the chains and the fixture with the binary $2 under the environment
# "${@:3}", keeping every output file, standard output and exit status in
# $work/$1/results.
run_all() {
  local name=$1 binary=$2 status=0
  shift 2
  mkdir -p "$work/$name/results"
  run_chains examples examples "$work/$name/ex" outputs "$binary" "$@"
  run_chains reference tests/reference/inputs "$work/$name/ref" out "$binary" "$@"
  mv "$work/$name/ex.results" "$work/$name/results/examples"
  mv "$work/$name/ref.results" "$work/$name/results/reference"
  cp -r tests/driver/fixtures "$work/$name/fx" && mkdir "$work/$name/fx/out"
  (cd "$work/$name/fx" && env "$@" "$binary" run.ini >out/run.stdout 2>out/run.stderr) ||
    status=$?
  echo "$status" >"$work/$name/fx/out/run.rc"
  mv "$work/$name/fx/out" "$work/$name/results/fixture"
}
run_all default "$PWD/build-release/pindor"
run_all o2 "$PWD/build-repro-o2/pindor"
run_all sse2 "$PWD/build-release/pindor" GLIBC_TUNABLES="$sse2"

/usr/bin/python3 scripts/compare_outputs.py "$work/default/results" \
  "-O2 build, default path=$work/o2/results" "release build, SSE2 path=$work/sse2/results"
