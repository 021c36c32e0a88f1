#!/usr/bin/env bash
# The files and bytes a study leaves per chain: 200 chains of the evergreen
# example (a spinup, then the 50-year transient run from its restart file),
# the leaf C:N varied, run as two batches. Prints the figures of the batches
# as they are by default, and with --keep restart (spinup), --keep none and
# --dataset (transient) when the pindor-batch given takes them.
#
#   bench/study_files.sh [PINDOR_BATCH] [CHAINS]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
batch=$(realpath "${1:-$here/build/pindor-batch}")
chains=${2:-200}
work=$(mktemp -d "${TMPDIR:-/tmp}/pindor-study.XXXXXX")
trap 'rm -rf "$work"' EXIT
cp -r "$here/examples" "$work/examples"
rm -rf "$work/examples/outputs"/*

manifests() {  # DIR: the spinup and transient manifests of the study in DIR
  local i
  { echo "id,init,epc.leaf_cn"
    for ((i = 0; i < chains; i++)); do
      echo "c$i,examples/enf_oakridge_spinup.ini,$((35 + i % 20)).$((i / 20))"
    done; } >"$1/spinup.csv"
  { echo "id,init,epc.leaf_cn,restart.input_file"
    for ((i = 0; i < chains; i++)); do
      echo "c$i,examples/enf_oakridge_transient.ini,$((35 + i % 20)).$((i / 20)),$1/spinup_runs/c$i/enf_oakridge_spinup.rst"
    done; } >"$1/transient.csv"
}

count() {  # LABEL DIR...: files and bytes under the directories, per chain
  local label=$1 files bytes
  shift
  files=$(find "$@" -type f | wc -l)
  bytes=$(du -cb "$@" | tail -n 1 | cut -f1)
  awk -v l="$label" -v f="$files" -v b="$bytes" -v n="$chains" \
    'BEGIN { printf "%-28s %6d files %10d bytes: %.2f files, %.0f bytes per chain\n", l, f, b, f / n, b / n }'
}

mkdir "$work/default"
ln -s ../examples "$work/default/examples"
manifests "$work/default"
(cd "$work/default" && "$batch" spinup.csv 2>/dev/null && "$batch" transient.csv 2>/dev/null) ||
  { echo "the default batches failed" >&2; exit 1; }
count "default" "$work/default/spinup_runs" "$work/default/transient_runs"

if "$batch" --help | grep -q -- "--keep"; then
  mkdir "$work/kept"
  ln -s ../examples "$work/kept/examples"
  manifests "$work/kept"
  (cd "$work/kept" && "$batch" spinup.csv --keep restart 2>/dev/null &&
    "$batch" transient.csv --keep none --dataset study.nc 2>/dev/null) ||
    { echo "the batches with --keep failed" >&2; exit 1; }
  count "--keep, --dataset study.nc" "$work/kept/spinup_runs" "$work/kept/transient_runs" \
    "$work/kept/study.nc"
fi
