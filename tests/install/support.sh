# shellcheck shell=bash
# What the install tests share (sourced): a work directory removed at exit,
# fail, and the comparison of two runs' outputs.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
  echo "FAIL: $*"
  exit 1
}

# same_outputs A B: the standard output and the output files of the runs of
# output prefixes A and B (as tests/install/consumer/run_example writes them)
# are the same bytes; otherwise the first that differs.
same_outputs() {
  local ext
  for ext in .stdout .dayout .monavgout .annavgout .annout _ann.txt; do
    cmp "$1$ext" "$2$ext" || fail "$2$ext differs from $1$ext"
  done
}
