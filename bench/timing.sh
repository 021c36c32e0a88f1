# shellcheck shell=bash
# Shared steps of the timing scripts (sourced, not run): a release build, a
# scratch copy of the example inputs, and repeated timed runs on one core.
# The machine may be shared: every figure is the best and the median of
# TIMING_RUNS runs (default 5) on core PINDOR_BENCH_CORE (default 0).

# Builds the release pindor in build-release/ (PINDOR_TIMING_BUILD=0: uses
# the one there as it is).
timing_build() {
  [ "${PINDOR_TIMING_BUILD:-1}" = 0 ] && return
  cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
  cmake --build build-release -j 4 --target pindor >/dev/null
}

# Makes a new scratch directory with a copy of the example inputs, removed at
# exit. Sets timing_dir.
timing_scratch() {
  timing_dir=$(mktemp -d)
  trap 'rm -rf "$timing_dir"' EXIT
  cp -r examples/*.ini examples/epc examples/met examples/co2 "$timing_dir"/
  mkdir -p "$timing_dir/outputs"
}

# The example examples/$1 with the settings "${@:3}" (NAME=VALUE) and, unless
# $2 is "outputs", its four binary outputs and its screen lines off. Makes the
# scratch directory when there is none yet; sets timing_args, the arguments
# of the run.
timing_prepare() {
  [ -n "${timing_dir:-}" ] || timing_scratch
  local example=$1 outputs=$2 s
  shift 2
  timing_args=("$example")
  if [ "$outputs" != outputs ]; then
    set -- "$@" output.dodaily=0 output.domonavg=0 output.doannavg=0 output.doannual=0 \
      output.onscreen=0
  fi
  for s in "$@"; do timing_args+=(--set "$s"); done
}

# Wall seconds of one run of the command line "$@" in the scratch directory,
# on core PINDOR_BENCH_CORE, its standard output into run.txt there. A run
# that fails ends the script, unless timing_any_status is set.
timing_once() {
  local start end
  start=$EPOCHREALTIME
  (cd "$timing_dir" && exec taskset -c "${PINDOR_BENCH_CORE:-0}" "$@" >run.txt) ||
    [ -n "${timing_any_status:-}" ]
  end=$EPOCHREALTIME
  awk -v s="$start" -v e="$end" 'BEGIN { printf "%.5f\n", e - s }'
}

# The best and the median of the times given as arguments. Sets timing_best
# and timing_median.
timing_stats() {
  read -r timing_best timing_median < <(printf '%s\n' "$@" | sort -g | awk '
    { t[NR] = $1 }
    END { printf "%s %s\n", t[1], (NR % 2) ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2 }')
}

# Runs the command line "$@" (default: the release pindor on the prepared
# run) TIMING_RUNS times. Sets timing_best and timing_median (s).
timing_run() {
  [ $# -gt 0 ] || set -- "$PWD/build-release/pindor" "${timing_args[@]}"
  local runs=${TIMING_RUNS:-5} times=() k
  for ((k = 0; k < runs; k++)); do times+=("$(timing_once "$@")"); done
  timing_stats "${times[@]}"
}

# Prints "LABEL: N <what> in T s, R years per second (median of K runs: T2 s, R2)".
timing_report() {
  awk -v label="$1" -v y="$2" -v what="$3" -v b="$timing_best" -v m="$timing_median" \
    -v k="${TIMING_RUNS:-5}" 'BEGIN {
      printf "%s: %d %s in %.3f s, %.0f years per second (median of %d runs: %.3f s, %.0f)\n",
        label, y, what, b, y / b, k, m, y / m }'
}
