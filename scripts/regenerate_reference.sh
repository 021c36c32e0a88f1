#!/usr/bin/env bash
# Regenerates the stored outputs that pin the behaviour of the whole model:
#   tests/reference/expected/   every output file and the standard output of
#                               the reference runs of tests/reference/inputs/
#   tests/reference/examples.sha256
#                               SHA-256 sums of every output file and the
#                               standard output of each bundled example
# and, first, the ANNUAL_OUTPUT block of every reference init file whose
# keyword line says "every output code", from the model's output table.
#
# Use it only when outputs are meant to change: a new output code, a changed
# parameter set of the bundled examples, a deliberate change to a process.
# Commit what it writes in a commit of its own, whose message says why the
# outputs changed, after reading the list of changed files it prints. A
# reference test that fails after a change meant to keep behaviour is a fault
# to find, never a reason to run this script.
#
# Usage: bash scripts/regenerate_reference.sh [BUILD_DIR]   (default: build)
set -euo pipefail
export LC_ALL=C
cd "$(dirname "$0")/.."
bash scripts/setup.sh

build=${1:-build}
ref=tests/reference
cpus=$(nproc 2>/dev/null || echo 2)
jobs=$((cpus < 8 ? cpus : 8))
cmake -S . -B "$build" >/dev/null
cmake --build "$build" -j "$jobs" --target pindor pindor-outputs-doc >/dev/null
pindor=$(realpath "$build/pindor")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Prints the files of directory new that are not in old, differ from it, or
# are gone from it, and the number left unchanged.
report_changes() {
  local old=$1 new=$2 f same=0
  for f in $(cd "$new" && ls); do
    if [ ! -e "$old/$f" ]; then
      echo "  new      $f"
    elif cmp -s "$old/$f" "$new/$f"; then
      same=$((same + 1))
    else
      echo "  changed  $f"
    fi
  done
  if [ -d "$old" ]; then
    for f in $(cd "$old" && ls); do
      [ -e "$new/$f" ] || echo "  removed  $f"
    done
  fi
  echo "  $same unchanged"
}

# The ANNUAL_OUTPUT blocks that list every output code, in code order.
# The catalogue's record sections list each code once; its closing section on
# NetCDF files (and anything after it) names codes again and is left out.
"$build/pindor-outputs-doc" |
  awk '/^## In NetCDF files/ { exit } { print }' |
  sed -nE 's/^\| ([0-9]+) \| `[^`]*` \| `([^`]*)` \|.*/\1 \2/p' >"$work/codes"
block=$(awk '{ printf "%-5d %3d %s\n", $1, NR - 1, $2 }' "$work/codes")
export BLOCK="$(wc -l <"$work/codes")     number of annual output variables
$block"
for ini in "$ref"/inputs/*.ini; do
  grep -q '^ANNUAL_OUTPUT .*every output code' "$ini" || continue
  awk '/^ANNUAL_OUTPUT / && /every output code/ { print; print ENVIRON["BLOCK"]; skip = 1; next }
       skip && /^END_INIT/ { print ""; skip = 0 }
       !skip { print }' "$ini" >"$work/ini"
  if ! cmp -s "$ini" "$work/ini"; then
    cp "$work/ini" "$ini"
    echo "rewrote the ANNUAL_OUTPUT block of $ini"
  fi
done

# The chains of runs.txt: "kind: run run ...", one chain a line.
chains() {
  sed -nE "s/^$1: +//p" "$ref/runs.txt"
}
# Fails unless every init file of directory dir is a run of a chain of kind.
check_listed() {
  local kind=$1 dir=$2 ini
  for ini in "$dir"/*.ini; do
    if ! chains "$kind" | tr ' ' '\n' | grep -qxF "$(basename "$ini" .ini)"; then
      echo "$ini is in no \"$kind:\" chain of $ref/runs.txt: add it there"
      exit 1
    fi
  done
}
# Runs one init file in directory dir, its standard output into outdir.
run_one() {
  local dir=$1 outdir=$2 name=$3 status=0
  (cd "$dir" && "$pindor" "$name.ini" >"$outdir/$name.stdout") || status=$?
  if [ "$status" -ne 0 ]; then
    echo "$name.ini ended with status $status:"
    cat "$dir/$outdir/$name.stdout"
    exit 1
  fi
}

# The reference runs, all chains in one directory (their names differ).
check_listed reference "$ref/inputs"
mkdir "$work/ref" "$work/ref/out"
cp "$ref"/inputs/* "$work/ref/"
for name in $(chains reference); do
  run_one "$work/ref" out "$name"
done
echo "$ref/expected:"
report_changes "$ref/expected" "$work/ref/out"
rm -rf "$ref/expected"
cp -r "$work/ref/out" "$ref/expected"

# The bundled examples, all chains in one copy of examples/. Each run's lines
# are its standard output and then the files it wrote, in name order.
check_listed examples examples
cp -r examples "$work/examples"
rm -rf "$work/examples/outputs"
mkdir "$work/examples/outputs"
sums="$work/examples.sha256"
: >"$sums"
for name in $(chains examples); do
  before=$(cd "$work/examples" && ls outputs)
  run_one "$work/examples" outputs "$name"
  written=$(cd "$work/examples" && ls outputs | { grep -vxF "$name.stdout" || true; } |
    comm -13 <(echo "$before") - | sed 's|^|outputs/|')
  # shellcheck disable=SC2086 # the names hold no spaces
  (cd "$work/examples" && sha256sum "outputs/$name.stdout" $written) >>"$sums"
done
echo "$ref/examples.sha256:"
if [ -f "$ref/examples.sha256" ]; then
  # diff exits 1 when the sums differ, which is what is looked for here.
  changed=$({ diff <(sort -k2 "$ref/examples.sha256") <(sort -k2 "$sums") || true; } |
    sed -nE 's/^[<>] [0-9a-f]+  //p' | sort -u)
  if [ -n "$changed" ]; then
    echo "$changed" | sed 's/^/  changed  /'
  else
    echo "  unchanged"
  fi
else
  echo "  new"
fi
cp "$sums" "$ref/examples.sha256"
