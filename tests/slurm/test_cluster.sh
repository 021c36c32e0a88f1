#!/usr/bin/env bash
# Starts the Slurm test cluster in a fresh directory, runs a 3-task job array
# on it and checks what every task saw, then checks that stopping the cluster
# ends its daemons and a job still running. The cluster is stopped whatever
# happens, so a failing run leaves no daemon behind.
set -euo pipefail

cluster=$(cd "$(dirname "$0")" && pwd)/cluster.sh
work=$(mktemp -d "${TMPDIR:-/tmp}/pindor-slurm.XXXXXX")
dir=$work/cluster
jobs=$work/jobs
mkdir -p "$jobs/out"

cleanup() {
  local rc=$?
  bash "$cluster" stop "$dir" >/dev/null || rc=1
  if [ $rc -ne 0 ]; then
    local f
    for f in "$dir"/slurmctld.log "$dir"/slurmd.log "$jobs"/*.log; do
      [ -f "$f" ] || continue
      echo "---- $f (last 30 lines)" >&2
      tail -n 30 "$f" >&2
    done
  fi
  rm -rf "$work" || { echo "FAIL: $work cannot be removed after stop" >&2; rc=1; }
  exit $rc
}
trap cleanup EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

fail() { echo "FAIL: $*" >&2; exit 1; }

# Fails when the package is missing, with the message to run scripts/setup.sh.
bash "$cluster" start "$dir"
eval "$(bash "$cluster" env "$dir")"

# Waits until the job has left the queue (a minute at most).
await_job() {
  local jid=$1 i
  for ((i = 0; i < 600; i++)); do
    [ -n "$(squeue -h -j "$jid" -o '%i' 2>/dev/null)" ] || return 0
    sleep 0.1
  done
  fail "job $jid still queued after 60 s: $(squeue -h -j "$jid" -o '%i %T %r' 2>&1)"
}

# Waits until the job is running (half a minute at most).
await_running() {
  local jid=$1 i state
  for ((i = 0; i < 300; i++)); do
    state=$(squeue -h -j "$jid" -o '%T' 2>/dev/null || true)
    [ "$state" != RUNNING ] || return 0
    sleep 0.1
  done
  fail "job $jid not running after 30 s (state: ${state:-gone})"
}

# --- A job array: every task sees its own id, the task count and its CPUs.
cpus=1
[ "$(nproc)" -lt 2 ] || cpus=2
cat >"$jobs/task.sh" <<'EOF'
#!/bin/sh
set -e
out=out/$SLURM_ARRAY_TASK_ID
{
  echo "task_id=$SLURM_ARRAY_TASK_ID"
  echo "task_count=$SLURM_ARRAY_TASK_COUNT"
  echo "task_min=$SLURM_ARRAY_TASK_MIN"
  echo "task_max=$SLURM_ARRAY_TASK_MAX"
  echo "cpus_per_task=$SLURM_CPUS_PER_TASK"
  echo "array_job_id=$SLURM_ARRAY_JOB_ID"
} >"$out.tmp"
mv "$out.tmp" "$out"
EOF
jid=$(sbatch --parsable --array=0-2 --cpus-per-task="$cpus" --chdir="$jobs" \
  --output="$jobs/%A_%a.log" --job-name=pindor-array "$jobs/task.sh")
[[ $jid =~ ^[0-9]+$ ]] || fail "sbatch printed '$jid', not a job id"
await_job "$jid"

# Every task ended well.
states=$(scontrol -o show job "$jid" | awk '{
  for (i = 1; i <= NF; i++) { split($i, kv, "="); v[kv[1]] = substr($i, length(kv[1]) + 2) }
  print "ArrayTaskId=" v["ArrayTaskId"] " JobState=" v["JobState"] " ExitCode=" v["ExitCode"]
}' | sort)
expected_states=$(for t in 0 1 2; do echo "ArrayTaskId=$t JobState=COMPLETED ExitCode=0:0"; done)
[ "$states" = "$expected_states" ] ||
  fail "job array $jid: tasks ended as"$'\n'"$states"$'\n'"expected"$'\n'"$expected_states"

# Exactly the three task files, each with what its task was given.
files=$(cd "$jobs/out" && printf '%s\n' *)
[ "$files" = $'0\n1\n2' ] || fail "task files: $(echo "$files" | tr '\n' ' ')"
for t in 0 1 2; do
  printf 'task_id=%s\ntask_count=3\ntask_min=0\ntask_max=2\ncpus_per_task=%s\narray_job_id=%s\n' \
    "$t" "$cpus" "$jid" >"$jobs/expected"
  diff "$jobs/expected" "$jobs/out/$t" >&2 || fail "task $t wrote other values (diff above: expected, task)"
done

# --- Stopping with a job still running ends the daemons and the job's task.
jid=$(sbatch --parsable --chdir="$jobs" --output="$jobs/long.log" --wrap 'echo $$ >long.pid; exec sleep 300')
await_running "$jid"
for ((i = 0; i < 100; i++)); do
  [ ! -s "$jobs/long.pid" ] || break
  sleep 0.1
done
task=$(cat "$jobs/long.pid")
daemons=$(awk '{ print $2 }' "$dir/cluster.pids")
[ "$(echo "$daemons" | wc -l)" -eq 3 ] || fail "cluster.pids lists: $daemons"
bash "$cluster" stop "$dir"
for pid in $daemons $task; do
  # Gone, or a zombie that init has not reaped yet.
  state=$(awk '{ sub(/.*\) /, ""); print $1 }' "/proc/$pid/stat" 2>/dev/null || true)
  [ -z "$state" ] || [ "$state" = Z ] ||
    fail "process $pid still alive after stop: $(tr '\0' ' ' <"/proc/$pid/cmdline")"
done
[ ! -e "$dir/cluster.pids" ] || fail "stop left $dir/cluster.pids"
[ ! -e "$dir/munge.socket" ] || fail "stop left the munge socket"
# A second stop finds nothing to do and says so.
[ "$(bash "$cluster" stop "$dir")" = "no cluster recorded in $dir: nothing to stop" ] ||
  fail "a second stop did not find the cluster stopped"
echo "slurm cluster: job array of 3 tasks checked, stop ended the daemons and a running job"
