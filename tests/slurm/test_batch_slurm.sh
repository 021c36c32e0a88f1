#!/usr/bin/env bash
# pindor-batch on a real Slurm cluster: a 30-run manifest over the driver
# site is submitted as a 3-task job array (pindor-batch slurm --submit) to
# the single-node test cluster; once the array has ended, the shards' tables
# are merged, the study's dataset is written and compared with every run's
# binary output, and every run's outputs are compared byte for byte with a run
# of pindor with the same values. The manifest and the site sit under a path
# with a space and a quote, and the job is named after the manifest, so the
# script's quoting is tried too. The cluster is stopped however the test ends.
#
#   test_batch_slurm.sh PINDOR PINDOR_BATCH FIXTURES_DIR
set -euo pipefail
[ $# -eq 3 ] || { echo "usage: $0 PINDOR PINDOR_BATCH FIXTURES_DIR" >&2; exit 2; }
pindor=$(realpath "$1")
batch=$(realpath "$2")
fixtures=$(realpath "$3")
cluster=$(cd "$(dirname "$0")" && pwd)/cluster.sh
work=$(mktemp -d "${TMPDIR:-/tmp}/pindor-batch-slurm.XXXXXX")

cleanup() {
  local rc=$?
  bash "$cluster" stop "$work/cluster" >/dev/null || rc=1
  if [ $rc -ne 0 ]; then
    local f
    for f in "$work"/out/slurm-*.out "$work/cluster/slurmctld.log" "$work/cluster/slurmd.log"; do
      [ -f "$f" ] || continue
      echo "---- $f (last 30 lines)" >&2
      tail -n 30 "$f" >&2
    done
  fi
  rm -rf "$work"
  exit $rc
}
trap cleanup EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

fail() { echo "FAIL: $*" >&2; exit 1; }

study="$work/Ana's study"
mkdir -p "$study/site" "$work/out"
cp "$fixtures/run.ini" "$fixtures/enf.epc" "$fixtures/met_3yr.mtc" "$study/site/"

# 30 three-year runs: leaf C:N, latitude and albedo varied.
manifest="$study/sens 1.csv"
columns=(epc.leaf_cn site.lat site.sw_alb met.file time.metyears time.simyears)
{
  (IFS=,; echo "id,init,${columns[*]}")
  for i in $(seq 0 29); do
    printf 'r%02d,site/run.ini,%d,%s,%s,met_3yr.mtc,3,3\n' "$i" $((30 + i)) "3$((i % 7)).5" "0.1$((i % 5))"
  done
} >"$manifest"

bash "$cluster" start "$work/cluster" >/dev/null
eval "$(bash "$cluster" env "$work/cluster")"

submitted=$("$batch" slurm "$manifest" --tasks 3 --out "$work/out" --submit -- --time=10) ||
  fail "pindor-batch slurm --submit failed: $submitted"
script=$(sed -n 1p <<<"$submitted")
[ "$script" = "$work/out/sens 1.sbatch" ] || fail "the script is $script"
jid=$(sed -n 's/^Submitted batch job \([0-9][0-9]*\)$/\1/p' <<<"$submitted")
[ -n "$jid" ] || fail "sbatch said: $submitted"
grep -qx '#SBATCH --job-name="sens 1"' "$script" || fail "the job name is not quoted in $script"

# The array leaves the queue when all its tasks have ended (two minutes at most).
for ((i = 0; i < 1200; i++)); do
  [ -n "$(squeue -h -j "$jid" -o '%i' 2>/dev/null)" ] || break
  sleep 0.1
done
[ -z "$(squeue -h -j "$jid" -o '%i' 2>/dev/null)" ] || fail "job $jid still queued after 120 s"
for t in 0 1 2; do
  [ -f "$work/out/slurm-${jid}_$t.out" ] || fail "task $t left no output file"
  [ -f "$work/out/status.${t}of3.csv" ] || fail "task $t wrote no status table"
done

"$batch" merge "$work/out" 2>"$work/merge.err" || fail "merge: $(cat "$work/merge.err")"
[ "$(grep -c ',ok,0,' "$work/out/status.csv")" -eq 30 ] || fail "not 30 ok runs: $(cat "$work/out/status.csv")"
[ "$(wc -l <"$work/out/annual.csv")" -eq $((1 + 30 * 3)) ] || fail "annual.csv has $(wc -l <"$work/out/annual.csv") lines"

# The study's dataset of the job's output: every run's daily values are its
# binary file's, its manifest values along run.
"$batch" dataset "$work/out" -o "$work/study.nc" --daily 2>"$work/dataset.err" ||
  fail "dataset: $(cat "$work/dataset.err")"
/usr/bin/python3 - "$work/study.nc" "$work/out" "$manifest" <<'PY' || fail "the dataset differs from the runs"
import csv, sys
import numpy as np
import xarray as xr
study, out, manifest = sys.argv[1:4]
with open(manifest) as f:
    rows = list(csv.DictReader(f))
with xr.open_dataset(study) as opened:
    ds = opened.set_index(run="run_id")
    assert list(ds.run.values) == [r["id"] for r in rows], ds.run.values
    assert (ds.status == "ok").all(), ds.status.values
    np.testing.assert_array_equal(ds.epc_leaf_cn, [float(r["epc.leaf_cn"]) for r in rows])
    np.testing.assert_array_equal(ds.site_lat, [float(r["site.lat"]) for r in rows])
    assert ds.sizes["time"] == 3 * 365
    names = [n for n, v in ds.data_vars.items() if "pindor_code" in v.attrs]
    for r in rows:
        binary = np.fromfile(f"{out}/{r['id']}/run.dayout", dtype=np.float32)
        binary = binary.reshape(-1, len(names))
        for i, n in enumerate(names):
            np.testing.assert_array_equal(ds[n].sel(run=r["id"]).values, binary[:, i], err_msg=n)
PY

# Every run against pindor with the same values, writing to the same prefix.
mkdir -p "$work/from_batch"
checked=0
while IFS=, read -r id _ values; do
  IFS=, read -r -a v <<<"$values"
  sets=()
  for k in "${!columns[@]}"; do sets+=(--set "${columns[$k]}=${v[$k]}"); done
  mv "$work/out/$id" "$work/from_batch/$id"
  mkdir "$work/out/$id"
  (cd "$study/site" && "$pindor" run.ini "${sets[@]}" --set "output.prefix=$work/out/$id/run" \
    >"$work/run.stdout" 2>"$work/run.stderr") || fail "pindor failed on row $id"
  # pindor-batch keeps no file of the messages of a run that ended well.
  [ ! -e "$work/from_batch/$id/run.stdout" ] || fail "run $id left its messages in run.stdout"
  # pindor-batch keeps a run's standard error only when the run said something there.
  if [ -s "$work/run.stderr" ]; then mv "$work/run.stderr" "$work/out/$id/run.stderr"; fi
  for f in "$work/from_batch/$id"/* "$work/out/$id"/*; do
    name=${f##*/}
    cmp "$work/from_batch/$id/$name" "$work/out/$id/$name" >&2 ||
      fail "run $id: $name differs from pindor's (cmp above)"
  done
  checked=$((checked + 1))
done < <(tail -n +2 "$manifest")
[ "$checked" -eq 30 ] || fail "checked $checked runs, not 30"
echo "slurm batch: 30 runs in a 3-task job array equal pindor's runs byte for byte"
