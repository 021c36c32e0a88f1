#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ (clang, AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs each on its seed corpus and
# dictionary for a while. Fails when any target finds a crash, a sanitizer
# report, a leak, a timeout or a memory blow-up.
#
# usage: scripts/fuzz.sh [SECONDS] [TARGETS_AT_ONCE] [PROCESSES_PER_TARGET]
#   SECONDS               fuzzing time of each target (default 600)
#   TARGETS_AT_ONCE       targets fuzzed side by side (default 2)
#   PROCESSES_PER_TARGET  fuzzing processes of each target, sharing its corpus (default 1)
#
# Each target's corpus grows in BUILD/corpus/TARGET (started from
# fuzz/corpus/TARGET), its findings land in BUILD/findings/TARGET and
# its logs in BUILD/logs, BUILD being $PINDOR_FUZZ_BUILD or build-fuzz. The
# last lines give each target's executions and findings.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-600}
at_once=${2:-2}
processes=${3:-1}
targets=(init epc met annual restart set met_source manifest)
build=${PINDOR_FUZZ_BUILD:-build-fuzz}  # the build directory

cmake -S . -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DPINDOR_FUZZ=ON -DPINDOR_WERROR=ON -DBUILD_TESTING=OFF -DPINDOR_PYTHON=OFF >/dev/null
cmake --build "$build" -j "$(nproc 2>/dev/null || echo 2)" --target \
  "${targets[@]/#/pindor_fuzz_}" >/dev/null

rm -rf "$build/findings" "$build/logs" "$build/work"
mkdir -p "$build/logs" "$build/work"
PINDOR_FUZZ_WORK="$(cd "$build/work" && pwd)"  # the manifest target's directories
export PINDOR_FUZZ_WORK

# fuzz TARGET: runs one target, its processes each logging to logs/TARGET-N.log.
fuzz() {
  local t=$1
  local corpus="$build/corpus/$t" findings="$build/findings/$t"
  mkdir -p "$corpus" "$findings"
  local flags=(-max_total_time="$seconds" -timeout=30 -rss_limit_mb=2048
    -dict=fuzz/dict/"$t".dict -artifact_prefix="$findings/" -print_final_stats=1)
  local pids=() n status=0
  for ((n = 0; n < processes; n++)); do
    "$build/pindor_fuzz_$t" "${flags[@]}" "$corpus" fuzz/corpus/"$t" \
      >"$build/logs/$t-$n.log" 2>&1 &
    pids+=($!)
  done
  for pid in "${pids[@]}"; do wait "$pid" || status=1; done
  return $status
}

failed=0
running=0
for t in "${targets[@]}"; do
  fuzz "$t" &
  running=$((running + 1))
  if [ "$running" -ge "$at_once" ]; then
    wait -n || failed=1
    running=$((running - 1))
  fi
done
while [ "$running" -gt 0 ]; do
  wait -n || failed=1
  running=$((running - 1))
done

for t in "${targets[@]}"; do
  execs=$(cat "$build"/logs/"$t"-*.log | sed -n 's/^stat::number_of_executed_units: *//p' |
    awk '{s += $1} END {print s + 0}')
  found=$(find "$build/findings/$t" -type f | wc -l)
  echo "fuzz $t: $execs executions in ${seconds}s x $processes, $found findings"
  if [ "$found" -gt 0 ]; then
    failed=1
    find "$build/findings/$t" -type f -printf '  %p\n'
    grep -h -m 5 -E 'ERROR|runtime error|SUMMARY' "$build"/logs/"$t"-*.log | sed 's/^/  /' || true
  fi
done
exit $failed
