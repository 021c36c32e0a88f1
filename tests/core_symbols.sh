#!/usr/bin/env bash
# The model core never writes to the process's standard output or error and
# never ends the process: none of its static libraries (given as arguments)
# refers to these symbols. The programs (pindor and the tools) may.
set -euo pipefail
forbidden='^(stdout|stderr|printf|vprintf|__printf_chk|__vprintf_chk|puts|putchar|perror|exit|_exit|_Exit|quick_exit|abort|_ZSt4cout|_ZSt4cerr|_ZSt4clog)$'
status=0
for lib in "$@"; do
  found=$(nm -u "$lib" | awk '{print $NF}' | grep -E "$forbidden" | sort -u || true)
  if [ -n "$found" ]; then
    echo "$(basename "$lib") refers to: $(echo $found)"
    status=1
  fi
done
exit $status
