#!/usr/bin/env bash
# Installs what Pindor needs to build and test, when it is missing:
# a C++20 compiler, CMake, GoogleTest and Google Benchmark, the NetCDF C
# library and ncdump for the export tool, nlohmann-json and OpenSSL's
# libcrypto for the run record, Debian's Python 3 with numpy and
# matplotlib for the plot tool, pybind11, pandas, SciPy and Dask for the
# Python package, the clients that the tests read exported
# NetCDF files with: UDUNITS-2 (library and udunits2), CDO, NCO, and xarray
# with netCDF4 and cftime, Slurm with munge for the test cluster of
# tests/slurm, help2man and man for the manual pages, python3-venv, pip,
# setuptools and wheel for pip install ., dpkg-dev for the Debian package,
# R with testthat, ncdf4 and pkg-config for the R package, MkDocs with the
# material theme and Chromium for the user guide, and for the checks
# of scripts/test.sh git, clang with its sanitizer runtime, clang-tidy and
# clang-format (Debian packages).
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
# The run record beside a run's outputs: JSON, with SHA-256 digests of its inputs.
[ -f /usr/include/nlohmann/json.hpp ] || need+=(nlohmann-json3-dev)
[ -f /usr/include/openssl/evp.h ] || need+=(libssl-dev)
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
# The Python package: pybind11 and the headers of Debian's Python 3, and the
# libraries of its tests and examples (pandas, SciPy, Dask and distributed).
[ -f /usr/include/pybind11/pybind11.h ] || need+=(pybind11-dev)
/usr/bin/python3 -c 'import pybind11' >/dev/null 2>&1 || need+=(python3-pybind11)
py_include=$(/usr/bin/python3 -c 'import sysconfig; print(sysconfig.get_paths()["include"])' \
  2>/dev/null || true)
[ -n "$py_include" ] && [ -f "$py_include/Python.h" ] || need+=(python3-dev)
/usr/bin/python3 -c 'import pandas' >/dev/null 2>&1 || need+=(python3-pandas)
/usr/bin/python3 -c 'import scipy' >/dev/null 2>&1 || need+=(python3-scipy)
/usr/bin/python3 -c 'import dask' >/dev/null 2>&1 || need+=(python3-dask)
/usr/bin/python3 -c 'import distributed' >/dev/null 2>&1 || need+=(python3-distributed)
# The R package (r/pindor): R with its headers, testthat for its tests, ncdf4
# for its NetCDF example, pkg-config by which it finds an installed Pindor.
command -v R >/dev/null 2>&1 && [ -f /usr/share/R/include/R.h ] || need+=(r-base-dev)
Rscript -e 'library(testthat)' >/dev/null 2>&1 || need+=(r-cran-testthat)
Rscript -e 'library(ncdf4)' >/dev/null 2>&1 || need+=(r-cran-ncdf4)
command -v pkg-config >/dev/null 2>&1 || need+=(pkg-config)
# pip install . (pyproject.toml: setuptools running the project's CMake) in a
# virtual environment, and the Debian package of cpack -G DEB, whose
# dependencies dpkg-shlibdeps finds.
dpkg-query -W -f='${Status}' python3-venv 2>/dev/null | grep -q 'ok installed' ||
  need+=(python3-venv)
/usr/bin/python3 -m pip --version >/dev/null 2>&1 || need+=(python3-pip)
/usr/bin/python3 -c 'import setuptools' >/dev/null 2>&1 || need+=(python3-setuptools)
/usr/bin/python3 -c 'import wheel' >/dev/null 2>&1 || need+=(python3-wheel)
command -v dpkg-shlibdeps >/dev/null 2>&1 || need+=(dpkg-dev)
# The manual pages, made from each program's --help, and man to read them.
command -v help2man >/dev/null 2>&1 || need+=(help2man)
command -v man >/dev/null 2>&1 || need+=(man-db)
# The user guide: MkDocs with the material theme, and Chromium, in which a
# test opens the built site.
command -v mkdocs >/dev/null 2>&1 || need+=(mkdocs)
[ -d /usr/share/mkdocs/themes/material ] || need+=(mkdocs-material)
command -v chromium >/dev/null 2>&1 || need+=(chromium)
# The Slurm test cluster: slurmctld, slurmd and the client commands, and munge.
# Only the basic plugins are needed, so none of their recommended extras.
lean=()
{ [ -x /usr/sbin/slurmctld ] && [ -x /usr/sbin/slurmd ] && command -v sbatch >/dev/null 2>&1; } ||
  lean+=(slurm-wlm)
{ [ -x /usr/sbin/munged ] && command -v munge >/dev/null 2>&1; } || lean+=(munge)

all=("${need[@]}" "${lean[@]}")
if [ ${#all[@]} -gt 0 ]; then
  if command -v apt-get >/dev/null 2>&1 && [ "$(id -u)" = 0 ]; then
    echo "Installing missing packages: ${all[*]}"
    # The tests start the daemons they need in their own directories; the
    # packages' system services (munged above all) are kept from starting while
    # they are installed, as Debian's policy-rc.d allows.
    policy=/usr/sbin/policy-rc.d
    if [ ! -e "$policy" ]; then
      printf '#!/bin/sh\nexit 101\n' >"$policy"
      chmod 0755 "$policy"
      trap 'rm -f "$policy"' EXIT
    fi
    apt-get update -qq
    export DEBIAN_FRONTEND=noninteractive
    [ ${#need[@]} -eq 0 ] || apt-get install -y -qq "${need[@]}"
    [ ${#lean[@]} -eq 0 ] || apt-get install -y -qq --no-install-recommends "${lean[@]}"
  else
    echo "Missing packages: ${all[*]}"
    echo "Install them (Debian/Ubuntu: apt-get install ${all[*]}) and run again."
    exit 1
  fi
fi
