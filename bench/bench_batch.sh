#!/usr/bin/env bash
# Benchmark of pindor-batch (not a test): RUNS runs (default 1,000) of the
# bundled 100-year evergreen needleleaf example, leaf C:N varied from row to
# row, with every output the example writes, first with --jobs 1 and then on
# all cores (--jobs JOBS, default nproc), each REPEAT times (default 3).
# Prints the median wall time of each, the speed-up and its share of the
# cores (the target is at least 0.8), and the memory per run: the peak
# resident size of the batch process divided by the runs at once, and what
# each run more at once adds to it (GNU time).
# The outputs go to a scratch directory under TMPDIR, removed at the end.
#
#   bash bench/bench_batch.sh            # RUNS=200 REPEAT=1 for a quick look
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${RUNS:-1000}
repeat=${REPEAT:-3}
jobs=${JOBS:-$(nproc)}
[ -x /usr/bin/time ] || { echo "needs GNU time (Debian package time)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
{ cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF &&
  cmake --build build-release -j 8 --target pindor-batch; } >"$work/build.log" 2>&1 ||
  { cat "$work/build.log" >&2; exit 1; }
batch=$PWD/build-release/pindor-batch
cp -r examples/epc examples/met examples/co2 examples/enf_oakridge.ini "$work"/
{
  echo "id,init,epc.leaf_cn"
  for ((i = 0; i < runs; i++)); do
    printf 'b%04d,enf_oakridge.ini,%s\n' "$i" "$(awk -v i="$i" 'BEGIN { printf "%.2f", 35 + (i % 200) / 10 }')"
  done
} >"$work/bench.csv"

# One pass; prints "wall_seconds peak_rss_kib".
pass() {
  rm -rf "$work/out"
  /usr/bin/time -f '%e %M' -o "$work/time.txt" "$batch" "$work/bench.csv" --jobs "$1" \
    --out "$work/out" 2>"$work/batch.err" || { cat "$work/batch.err" >&2; exit 1; }
  cat "$work/time.txt"
}

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

measure() {
  local n=$1 r
  : >"$work/pass.$n"
  for ((r = 0; r < repeat; r++)); do pass "$n" >>"$work/pass.$n"; done
  wall[$n]=$(awk '{ print $1 }' "$work/pass.$n" | median)
  rss[$n]=$(awk '{ print $2 }' "$work/pass.$n" | median)
}

declare -A wall rss
measure 1
measure "$jobs"
echo "pindor-batch: $runs runs of the 100-year enf_oakridge example, median of $repeat passes, $(nproc) cores"
awk -v runs="$runs" -v j="$jobs" -v t1="${wall[1]}" -v tn="${wall[$jobs]}" \
  -v r1="${rss[1]}" -v rn="${rss[$jobs]}" 'BEGIN {
    printf "  --jobs 1:  %7.1f s  %6.1f runs/s  peak RSS %6.1f MiB\n", t1, runs / t1, r1 / 1024
    printf "  --jobs %-3d %7.1f s  %6.1f runs/s  peak RSS %6.1f MiB\n", j, tn, runs / tn, rn / 1024
    s = t1 / tn
    printf "  speed-up %.2f on %d threads = %.2f x threads (target >= 0.8)\n", s, j, s / j
    printf "  memory per run: %.1f MiB (peak RSS / %d runs at once); each run more at once adds %.2f MiB\n",
      rn / 1024 / j, j, (rn - r1) / 1024 / (j > 1 ? j - 1 : 1)
  }'
