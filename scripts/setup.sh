#!/usr/bin/env bash
# Installs what Pindor needs to build and test, when it is missing:
# a C++20 compiler, CMake, GoogleTest and Google Benchmark, the NetCDF C
# library and ncdump for the export tool, Debian's Python 3 with numpy and
# matplotlib for the plot tool, and for the checks of scripts/test.sh git,
# clang with its sanitizer runtime, clang-tidy and clang-format (Debian
# packages).
set -euo pipefail

need=()
command -v g++ >/dev/null 2>&1 || need+=(g++)
command -v cmake >/dev/null 2>&1 || need+=(cmake)
command -v make >/dev/null 2>&1 || need+=(make)
command -v git >/dev/null 2>&1 || need+=(git)
command -v clang++ >/dev/null 2>&1 || need+=(clang)
# The AddressSanitizer runtime of clang comes in a package of its own.
if ! ls "$(clang++ -print-resource-dir 2>/dev/null)"/lib/*/libclang_rt.asan* >/dev/null 2>&1; then
  need+=(libclang-rt-dev)
fi
command -v run-clang-tidy >/dev/null 2>&1 || need+=(clang-tidy)
command -v clang-format >/dev/null 2>&1 || need+=(clang-format)
[ -f /usr/include/gtest/gtest.h ] || need+=(libgtest-dev)
[ -f /usr/include/gmock/gmock.h ] || need+=(libgmock-dev)
[ -f /usr/include/benchmark/benchmark.h ] || need+=(libbenchmark-dev)
command -v python3 >/dev/null 2>&1 || need+=(python3)
[ -f /usr/include/netcdf.h ] || need+=(libnetcdf-dev)
command -v ncdump >/dev/null 2>&1 || need+=(netcdf-bin)
# The plot tool runs with Debian's own interpreter, whatever python3 is first on PATH.
/usr/bin/python3 -c 'import numpy' >/dev/null 2>&1 || need+=(python3-numpy)
/usr/bin/python3 -c 'import matplotlib' >/dev/null 2>&1 || need+=(python3-matplotlib)

if [ ${#need[@]} -gt 0 ]; then
  if command -v apt-get >/dev/null 2>&1 && [ "$(id -u)" = 0 ]; then
    echo "Installing missing packages: ${need[*]}"
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${need[@]}"
  else
    echo "Missing packages: ${need[*]}"
    echo "Install them (Debian/Ubuntu: apt-get install ${need[*]}) and run again."
    exit 1
  fi
fi
