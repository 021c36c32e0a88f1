#!/usr/bin/env bash
# A single-node Slurm cluster that lives entirely in one directory, for tests
# and for trying job arrays by hand.
#
#   cluster.sh start DIR   make DIR (if needed), start munged, slurmctld and
#                          slurmd there and wait until the node is idle
#   cluster.sh stop DIR    cancel the cluster's jobs and end exactly the
#                          daemons that `start DIR` started, by their pids
#   cluster.sh env DIR     print `export SLURM_CONF=...` for the client
#                          commands (eval "$(cluster.sh env DIR)")
#
# Everything the cluster has is in DIR: its munge key, socket, seed and log,
# slurm.conf (free TCP ports chosen at start, so several clusters can run
# side by side), the controller's state, the node's spool, the daemons' logs
# and pids. Nothing under /etc, /run or /var is used, and no system service is
# touched. After `stop DIR`, DIR can be removed.
set -euo pipefail
# The daemons are in sbin, which a normal user's PATH often lacks.
PATH=$PATH:/usr/sbin:/sbin

prog=${0##*/}
die() { echo "$prog: $*" >&2; exit 1; }

usage() {
  echo "usage: $prog start DIR | stop DIR | env DIR" >&2
  exit 1
}

# The commands the cluster needs, all from Debian's slurm-wlm and munge.
check_tools() {
  local missing=() t
  for t in munged munge unmunge slurmctld slurmd sinfo sbatch squeue scontrol scancel; do
    command -v "$t" >/dev/null 2>&1 || missing+=("$t")
  done
  [ ${#missing[@]} -eq 0 ] ||
    die "missing ${missing[*]}: the Slurm test cluster needs the Debian packages slurm-wlm and munge; run scripts/setup.sh"
}

# A daemon is one of ours when its pid is alive and its command line names
# DIR (every daemon gets a path in DIR on its command line), so a recorded
# pid that the system has since given to another process is never touched.
is_ours() {
  local pid=$1
  [[ $pid =~ ^[0-9]+$ ]] || return 1
  [ -r "/proc/$pid/cmdline" ] || return 1
  grep -qzF -- "$dir/" "/proc/$pid/cmdline" 2>/dev/null
}

# The processes that this cluster left: the daemons start with $marker in
# their environment and the steps they fork (slurmstepd) inherit it; a job's
# tasks get the environment of its submission, so they are the processes that
# have this cluster's SLURM_CONF and a SLURM_JOB_ID. This script and its
# callers are never among them.
leftover_pids() {
  local env pid self=" $$ " p=$$
  while p=$(awk '{ print $4 }' "/proc/$p/stat" 2>/dev/null) && [ "$p" -gt 1 ]; do
    self+="$p "
  done
  for env in /proc/[0-9]*/environ; do
    pid=${env#/proc/}
    pid=${pid%/environ}
    [[ $self != *" $pid "* ]] || continue
    grep -qzxF -e "$marker" -e "SLURM_CONF=$dir/slurm.conf" -- "$env" 2>/dev/null || continue
    if grep -qzxF -- "$marker" "$env" 2>/dev/null || grep -qz '^SLURM_JOB_ID=' -- "$env" 2>/dev/null; then
      echo "$pid"
    fi
  done
}

pids_file() { echo "$dir/cluster.pids"; }

# "name pid" lines, one per daemon started, written as each one starts.
record_pid() { echo "$1 $2" >>"$(pids_file)"; }

# A process is alive until it has ended; a zombie that its parent has not
# reaped yet has ended.
alive() {
  local stat
  { read -r stat <"/proc/$1/stat"; } 2>/dev/null || return 1
  stat=${stat##*) }
  [ "${stat%% *}" != Z ]
}

# Waits up to the given tenths of a second until none of the pids is alive;
# prints those still alive then.
await_end() {
  local tenths=$1 i pid left
  shift
  for ((i = 0; i <= tenths; i++)); do
    left=()
    for pid in "$@"; do
      ! alive "$pid" || left+=("$pid")
    done
    [ ${#left[@]} -gt 0 ] || return 0
    [ "$i" -eq "$tenths" ] || sleep 0.1
  done
  echo "${left[*]}"
}

# Ends the given processes: SIGTERM to all, SIGKILL to those that have not
# ended after the grace time (in tenths of a second).
end_processes() {
  local grace=$1 pid left
  shift
  [ $# -gt 0 ] || return 0
  for pid in "$@"; do
    kill -TERM "$pid" 2>/dev/null || ! alive "$pid" ||
      { echo "$prog: may not signal process $pid: stop the cluster as the user who started it" >&2; return 1; }
  done
  left=$(await_end "$grace" "$@")
  [ -n "$left" ] || return 0
  # shellcheck disable=SC2086
  kill -KILL $left 2>/dev/null || true
  # shellcheck disable=SC2086
  left=$(await_end 50 $left)
  [ -n "$left" ] || return 0
  echo "$prog: processes $left did not end after SIGKILL" >&2
  return 1
}

# The recorded pids of the named daemon that are still ours.
live_daemons() {
  local pid
  [ -f "$(pids_file)" ] || return 0
  for pid in $(awk -v n="$1" '$1 == n { print $2 }' "$(pids_file)"); do
    ! is_ours "$pid" || echo "$pid"
  done
}

# TCP ports in use on this machine, from /proc/net/tcp and tcp6 (hex).
used_ports() {
  local f hex
  for f in /proc/net/tcp /proc/net/tcp6; do
    [ -r "$f" ] || continue
    for hex in $(awk 'NR > 1 { n = split($2, a, ":"); print a[n] }' "$f"); do
      echo $((16#$hex))
    done
  done
}

# A TCP port below the kernel's range for outgoing connections that nothing
# uses now and that is not in the list of ports given.
pick_port() {
  local used low port tries
  used=" $(used_ports | tr '\n' ' ') $* "
  low=$(awk '{ print $1 }' /proc/sys/net/ipv4/ip_local_port_range 2>/dev/null || echo 32768)
  [ "$low" -gt 12000 ] || low=32768
  for ((tries = 0; tries < 1000; tries++)); do
    port=$((10000 + (RANDOM * 32768 + RANDOM) % (low - 10000)))
    [[ $used == *" $port "* ]] || { echo "$port"; return 0; }
  done
  die "found no free TCP port"
}

# What the daemons printed: the slurm daemons' standard output has all their
# log has and the errors from before they opened it.
print_logs() {
  local f
  for f in munged.log slurmctld.out slurmd.out; do
    [ -f "$dir/$f" ] || continue
    echo "---- $dir/$f (last 40 lines)" >&2
    tail -n 40 "$dir/$f" >&2
  done
}

# Runs a client command against this cluster, never for more than a few seconds.
client() { SLURM_CONF="$dir/slurm.conf" timeout 10 "$@"; }

write_conf() {
  local slurmctld_port=$1 slurmd_port=$2 user cpus
  user=$(id -un)
  cpus=$(nproc)
  cat >"$dir/slurm.conf.tmp" <<EOF
# A single-node test cluster; everything it keeps is in this directory.
ClusterName=pindortest
SlurmctldHost=$node(127.0.0.1)
SlurmctldPort=$slurmctld_port
SlurmdPort=$slurmd_port
SlurmUser=$user
SlurmdUser=$user
AuthType=auth/munge
CredType=cred/munge
AuthInfo=socket=$dir/munge.socket
StateSaveLocation=$dir/state
SlurmdSpoolDir=$dir/spool
SlurmctldPidFile=$dir/slurmctld.pid
SlurmdPidFile=$dir/slurmd.pid
SlurmctldLogFile=$dir/slurmctld.log
SlurmdLogFile=$dir/slurmd.log
SlurmctldDebug=info
SlurmdDebug=info
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
SelectType=select/cons_tres
SelectTypeParameters=CR_Core
MpiDefault=none
SwitchType=switch/none
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
JobCompType=jobcomp/none
MailProg=/bin/true
ReturnToService=2
SlurmdParameters=config_overrides
KillWait=2
NodeName=$node NodeAddr=127.0.0.1 CPUs=$cpus RealMemory=1000 State=UNKNOWN
PartitionName=test Nodes=$node Default=YES MaxTime=INFINITE State=UP
EOF
  mv "$dir/slurm.conf.tmp" "$dir/slurm.conf"
}

# The node is idle, or a daemon has ended, or the time is up.
wait_idle() {
  local i name state
  for ((i = 0; i < 300; i++)); do
    for name in slurmctld slurmd; do
      [ -n "$(live_daemons "$name")" ] || { echo "$name ended"; return 1; }
    done
    state=$(client sinfo -h -N -o '%t' 2>/dev/null || true)
    [ "$state" != idle ] || return 0
    sleep 0.1
  done
  echo "the node was not idle after 30 s (sinfo: ${state:-no answer})"
  return 1
}

start() {
  check_tools
  mkdir -p -- "$dir"
  if [ -n "$(live_daemons munged)$(live_daemons slurmctld)$(live_daemons slurmd)$(leftover_pids)" ]; then
    die "a cluster is still running in $dir: run $prog stop $dir first"
  fi
  local sock="$dir/munge.socket"
  [ ${#sock} -lt 100 ] || die "$dir is too long a path for the munge socket ($sock)"

  # Fresh state, whatever an earlier cluster in DIR left.
  rm -rf -- "$dir/state" "$dir/spool" "$dir"/*.log "$dir"/*.out "$dir/munge.key" "$dir/munge.seed"
  mkdir -p -- "$dir/state" "$dir/spool"
  : >"$(pids_file)"
  # A start cut short stops what it had started.
  trap 'stop >/dev/null 2>&1; exit 1' HUP INT TERM

  # A munge key made for this cluster alone.
  (umask 077 && dd if=/dev/urandom of="$dir/munge.key" bs=1024 count=1 status=none)
  chmod 0400 "$dir/munge.key"

  # munged wants every directory above its socket to be searchable by all;
  # --force makes that a warning, so DIR may be private (mktemp -d, $HOME).
  munged --foreground --force --socket="$sock" --key-file="$dir/munge.key" \
    --pid-file="$dir/munged.pid" --seed-file="$dir/munge.seed" \
    --log-file="$dir/munged.log" </dev/null >>"$dir/munged.log" 2>&1 &
  record_pid munged $!
  local i
  for ((i = 0; i < 100; i++)); do
    munge -n -S "$sock" 2>/dev/null | unmunge -S "$sock" >/dev/null 2>&1 && break
    [ -n "$(live_daemons munged)" ] || break
    sleep 0.1
  done
  if ! munge -n -S "$sock" 2>/dev/null | unmunge -S "$sock" >/dev/null 2>&1; then
    echo "$prog: munged did not come up in $dir" >&2
    print_logs
    stop >/dev/null 2>&1 || true
    exit 1
  fi

  node=$(hostname -s 2>/dev/null || true)
  [[ $node =~ ^[A-Za-z][A-Za-z0-9-]*$ ]] || node=localhost

  # The ports are free when chosen; another program may still take one before
  # the daemons bind it, so a start that loses that race tries new ports.
  local attempt why ctld_port slurmd_port
  for attempt in 1 2 3; do
    ctld_port=$(pick_port)
    slurmd_port=$(pick_port "$ctld_port")
    write_conf "$ctld_port" "$slurmd_port"
    rm -rf -- "$dir/state" "$dir/spool"
    mkdir -p -- "$dir/state" "$dir/spool"
    env SLURM_CONF="$dir/slurm.conf" "$marker" \
      slurmctld -D -c -f "$dir/slurm.conf" </dev/null >>"$dir/slurmctld.out" 2>&1 &
    record_pid slurmctld $!
    env SLURM_CONF="$dir/slurm.conf" "$marker" \
      slurmd -D -f "$dir/slurm.conf" -N "$node" </dev/null >>"$dir/slurmd.out" 2>&1 &
    record_pid slurmd $!
    if why=$(wait_idle); then
      echo "slurm test cluster up in $dir: node $node, $(nproc) CPUs, ports $ctld_port (slurmctld) and $slurmd_port (slurmd)"
      return 0
    fi
    stop_slurm_daemons
    if [ "$attempt" -lt 3 ] && cat "$dir"/slurm*.log "$dir"/slurm*.out 2>/dev/null |
      grep -q 'Address already in use'; then
      rm -f -- "$dir"/slurm*.log "$dir"/slurm*.out
      continue
    fi
    break
  done
  echo "$prog: the cluster in $dir did not start: $why" >&2
  print_logs
  stop >/dev/null 2>&1 || true
  exit 1
}

# Cancels every job of this cluster and waits until slurmd has cleaned up
# their steps, so no job process outlives the cluster.
cancel_jobs() {
  [ -n "$(live_daemons slurmctld)" ] || return 0
  local jobs i
  jobs=$(client squeue -h -o '%A' 2>/dev/null || true)
  [ -n "$jobs" ] || return 0
  # shellcheck disable=SC2086
  client scancel $jobs >/dev/null 2>&1 || true
  for ((i = 0; i < 150; i++)); do
    [ -z "$(client squeue -h -o '%A' 2>/dev/null || true)" ] && return 0
    sleep 0.1
  done
  echo "$prog: jobs still listed 15 s after scancel: ending their processes" >&2
}

stop_slurm_daemons() {
  # shellcheck disable=SC2046
  end_processes 100 $(live_daemons slurmd) $(live_daemons slurmctld) || return 1
  # What the daemons left running: steps of jobs that scancel did not end,
  # and their tasks.
  # shellcheck disable=SC2046
  end_processes 20 $(leftover_pids)
}

stop() {
  if [ ! -f "$(pids_file)" ]; then
    echo "no cluster recorded in $dir: nothing to stop"
    return 0
  fi
  local rc=0
  cancel_jobs
  stop_slurm_daemons || rc=1
  # shellcheck disable=SC2046
  end_processes 50 $(live_daemons munged) || rc=1
  if [ $rc -ne 0 ]; then
    echo "$prog: some processes of the cluster in $dir did not end" >&2
    return 1
  fi
  rm -f -- "$(pids_file)"
  echo "slurm test cluster in $dir stopped"
}

[ $# -eq 2 ] || usage
cmd=$1
[ -n "$2" ] || usage
case $cmd in
  start) mkdir -p -- "$2" ;;
  stop | env) [ -d "$2" ] || die "no such directory: $2" ;;
  *) usage ;;
esac
dir=$(cd -- "$2" && pwd -P)
marker="PINDOR_SLURM_CLUSTER=$dir"
case $cmd in
  start) start ;;
  stop) stop ;;
  env)
    [ -f "$dir/slurm.conf" ] || die "no cluster in $dir: start one with $prog start $dir"
    printf 'export SLURM_CONF=%q\n' "$dir/slurm.conf"
    ;;
esac
