# Shared steps of the timing scripts (sourced, not run): a release build, a
# scratch copy of the example inputs, and one timed run on one core.

# Builds the release pindor in build-release/.
timing_build() {
  cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
  cmake --build build-release -j 4 --target pindor >/dev/null
}

# Copies the example inputs into a new scratch directory, removed at exit,
# and writes there the init file examples/$1 with line $2 of its TIME_DEFINE
# block set to $3 and its four binary outputs and on-screen lines off.
# Sets timing_dir and timing_ini.
timing_prepare() {
  timing_dir=$(mktemp -d)
  trap 'rm -rf "$timing_dir"' EXIT
  cp -r examples/epc examples/met examples/co2 "$timing_dir"/
  mkdir -p "$timing_dir/outputs"
  timing_ini=timed_$1
  awk -v tline="$2" -v tvalue="$3" '
    /^TIME_DEFINE/ { block = "time"; line = 0 }
    /^OUTPUT_CONTROL/ { block = "out"; line = 0 }
    {
      line++
      if (block == "time" && line == tline) sub(/^[0-9]+/, tvalue)
      if (block == "out" && line >= 3 && line <= 7) sub(/^[0-9]+/, "0")
      print
    }' "examples/$1" >"$timing_dir/$timing_ini"
}

# Runs the prepared init file on core PINDOR_BENCH_CORE (default 0), its
# standard output into run.txt of the scratch directory. Sets timing_seconds.
timing_run() {
  local root=$PWD start end
  cd "$timing_dir"
  start=$(date +%s.%N)
  taskset -c "${PINDOR_BENCH_CORE:-0}" "$root/build-release/pindor" "$timing_ini" >run.txt
  end=$(date +%s.%N)
  cd "$root"
  timing_seconds=$(awk -v s="$start" -v e="$end" 'BEGIN { printf "%.3f", e - s }')
}

# Prints "N <what> in T s: R years per second".
timing_report() {
  awk -v y="$1" -v t="$timing_seconds" -v what="$2" \
    'BEGIN { printf "%d %s in %.3f s: %.0f years per second\n", y, what, t, y / t }'
}
