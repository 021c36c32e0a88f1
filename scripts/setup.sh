#!/usr/bin/env bash
# Installs what Pindor needs to build and test, when it is missing:
# a C++20 compiler, CMake, GoogleTest and Google Benchmark, the NetCDF C
# library and ncdump for the export tool, Debian's Python 3 with numpy and
# matplotlib for the plot tool, and the clients that the tests read exported
# NetCDF files with: UDUNITS-2 (library and udunits2), CDO, NCO, and xarray
# with netCDF4 and cftime (Debian packages).
set -euo pipefail

need=()
command -v g++ >/dev/null 2>&1 || need+=(g++)
command -v cmake >/dev/null 2>&1 || need+=(cmake)
command -v make >/dev/null 2>&1 || need+=(make)
[ -f /usr/include/gtest/gtest.h ] || need+=(libgtest-dev)
[ -f /usr/include/gmock/gmock.h ] || need+=(libgmock-dev)
[ -f /usr/include/benchmark/benchmark.h ] || need+=(libbenchmark-dev)
command -v python3 >/dev/null 2>&1 || need+=(python3)
[ -f /usr/include/netcdf.h ] || need+=(libnetcdf-dev)
command -v ncdump >/dev/null 2>&1 || need+=(netcdf-bin)
# The plot tool runs with Debian's own interpreter, whatever python3 is first on PATH.
/usr/bin/python3 -c 'import numpy' >/dev/null 2>&1 || need+=(python3-numpy)
/usr/bin/python3 -c 'import matplotlib' >/dev/null 2>&1 || need+=(python3-matplotlib)
[ -f /usr/include/udunits2.h ] || need+=(libudunits2-dev)
command -v udunits2 >/dev/null 2>&1 || need+=(udunits-bin)
command -v cdo >/dev/null 2>&1 || need+=(cdo)
command -v ncks >/dev/null 2>&1 || need+=(nco)
/usr/bin/python3 -c 'import xarray' >/dev/null 2>&1 || need+=(python3-xarray)
/usr/bin/python3 -c 'import netCDF4' >/dev/null 2>&1 || need+=(python3-netcdf4)
/usr/bin/python3 -c 'import cftime' >/dev/null 2>&1 || need+=(python3-cftime)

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
