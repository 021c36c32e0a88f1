#!/bin/sh
# Copies the sources of Pindor's core that the R package builds when no
# installed Pindor is found (the layers, the public headers) and the bundled
# examples that its help pages and tests run into the package's directory.
# usage: bundle.sh TOP PACKAGE  (the repository's top directory; the package's)
set -e
top=$1 pkg=$2
rm -rf "$pkg/src/core" "$pkg/inst/extdata"
mkdir -p "$pkg/src/core/src" "$pkg/inst/extdata"
cp -R "$top/include" "$pkg/src/core/"
for layer in init met phenology water carbon_nitrogen engine run capi; do
  mkdir -p "$pkg/src/core/src/$layer"
  cp "$top/src/$layer"/*.cpp "$top/src/$layer"/*.h "$pkg/src/core/src/$layer/"
done
cp "$top/LICENSE" "$pkg/src/core/"
# The version header that CMake makes from project(VERSION), made the same way.
version=$(sed -n 's/^project(pindor VERSION \([0-9.]*\).*/\1/p' "$top/CMakeLists.txt")
IFS=. read -r major minor patch <<VERSION
$version
VERSION
sed -e "s/@PROJECT_VERSION@/$version/" -e "s/@PROJECT_VERSION_MAJOR@/$major/" \
  -e "s/@PROJECT_VERSION_MINOR@/$minor/" -e "s/@PROJECT_VERSION_PATCH@/$patch/" \
  "$top/cmake/pindor_version.h.in" > "$pkg/src/core/include/pindor_version.h"
cp -R "$top/examples/epc" "$top/examples/met" "$top/examples/co2" "$top/examples"/*.ini \
  "$pkg/inst/extdata/"
