#!/usr/bin/env bash
# Everything CI checks: the formatting of the C++ sources, a gcc build and a
# clang AddressSanitizer + UndefinedBehaviorSanitizer build, both with warnings
# as errors, with every test run in each (and the test binary of the gcc build
# once more in shuffled order, twice over), clang-tidy over the model core,
# the tools and the Python module, and 45 s of fuzzing for each libFuzzer
# target, two at a time.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

jobs=$(nproc 2>/dev/null || echo 2)
build_and_test() {
  local dir=$1; shift
  cmake -S . -B "$dir" -DPINDOR_WERROR=ON -DBUILD_TESTING=ON "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
  (cd "$dir" && ctest --output-on-failure -j "$jobs")
}

echo "== format"
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t sources < <(git ls-files '*.cpp' '*.h')
else
  mapfile -t sources < <(find bench include src tests tools -name '*.cpp' -o -name '*.h')
fi
clang-format --dry-run --Werror "${sources[@]}"
# A folder's private headers are on the include path of that folder alone; a
# relative path would reach them from anywhere.
if grep -n '#include "\.\./' "${sources[@]}"; then
  echo "Include headers by name, not by a path relative to the including file"
  exit 1
fi

echo "== gcc build"
build_and_test build -DCMAKE_CXX_COMPILER=g++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DPINDOR_INSTALL_STATIC=ON
./build/pindor_tests --gtest_shuffle --gtest_repeat=2 --gtest_brief=1

echo "== clang sanitizer build"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  build_and_test build-clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" -DPINDOR_SANITIZE=ON

echo "== clang-tidy"
log=build-clang/clang-tidy.log
# The sanitizer build builds no Python module, but its compile commands hold
# the module's source (CMakeLists.txt).
if ! run-clang-tidy -p build-clang -j "$jobs" -quiet "$PWD/src/" "$PWD/tools/" "$PWD/python/" \
  >"$log" 2>&1; then
  sed -i 's/\x1b\[[0-9;]*m//g' "$log"  # its colours
  grep -E -A3 'warning:|error:' "$log" || tail -n 20 "$log"
  exit 1
fi

echo "== fuzzing"
bash scripts/fuzz.sh 45 2
