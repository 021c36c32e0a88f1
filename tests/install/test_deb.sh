#!/usr/bin/env bash
# The Debian package: cpack -G DEB in the build directory, its control fields
# and contents checked, then extracted with dpkg-deb -x into a temporary root
# (nothing is installed into the system) and used from there: the packaged
# pindor runs a bundled example, the run API through the packaged pkg-config
# file and the Python package give the same outputs, and man renders the
# packaged pages.
# Usage: test_deb.sh BUILD_DIR SOURCE_DIR CXX VERSION
set -euo pipefail
build=$(realpath "$1") src=$(realpath "$2") cxx=$3 version=$4
# shellcheck source=tests/install/support.sh
source "$src/tests/install/support.sh"

(cd "$build" && cpack -G DEB -B "$work/cpack" >"$work/cpack.log" 2>&1) ||
  { cat "$work/cpack.log"; fail "cpack -G DEB failed"; }
deb=$(ls "$work"/cpack/pindor_"$version"_*.deb)

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = pindor ] && [ "$(field Version)" = "$version" ] ||
  fail "the package is $(field Package) $(field Version), not pindor $version"
for dep in libc6 libstdc++6 libssl3 libnetcdf python3 python3-numpy python3-xarray; do
  field Depends | tr ',' '\n' | grep -q "^ *$dep" || fail "the package does not depend on $dep: $(field Depends)"
done

dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|' >"$work/contents"
for f in /usr/bin/pindor /usr/bin/pindor-export /usr/bin/pindor-batch /usr/bin/pindor-met \
  /usr/bin/pindor-check /usr/bin/pindor-plot /usr/include/pindor/pindor.h \
  /usr/lib/cmake/Pindor/PindorConfig.cmake /usr/lib/pkgconfig/pindor.pc \
  /usr/lib/python3/dist-packages/pindor/__init__.py /usr/share/man/man1/pindor.1 \
  /usr/share/pindor/examples/c3grass_hamilton.ini; do
  grep -qx "$f" "$work/contents" || fail "the package holds no $f"
done
grep -qE '^/usr/lib/libpindor\.so\.[0-9]+\.[0-9]+\.[0-9]+$' "$work/contents" ||
  fail "the package holds no libpindor.so.X.Y.Z"
outside=$(grep -vE '^/usr(/|$)' "$work/contents" || true)
[ -z "$outside" ] || fail "the package writes outside /usr: $outside"

root=$work/root
dpkg-deb -x "$deb" "$root"
cp -r "$root/usr/share/pindor/examples" "$work/examples"
(cd "$work/examples" && "$root/usr/bin/pindor" c3grass_hamilton.ini >outputs/c3grass_hamilton.stdout) ||
  fail "the packaged pindor failed on c3grass_hamilton.ini"

flags=$(PKG_CONFIG_PATH=$root/usr/lib/pkgconfig pkg-config --cflags --libs pindor)
# shellcheck disable=SC2086 # the flags are words
"$cxx" -std=c++20 "$src/tests/install/consumer/run_example.cpp" $flags -o "$work/run_example"
LD_LIBRARY_PATH=$root/usr/lib "$work/run_example" "$work/examples" c3grass_hamilton.ini "$work/api"
same_outputs "$work/examples/outputs/c3grass_hamilton" "$work/api"

(cd "$work/examples" && PYTHONPATH=$root/usr/lib/python3/dist-packages /usr/bin/python3 -c '
import pindor, sys
assert pindor.__version__ == sys.argv[1], pindor.__version__
r = pindor.read("c3grass_hamilton.ini").run()
assert r.raw("annual").tobytes() == open("outputs/c3grass_hamilton.annout", "rb").read()
' "$version") || fail "the packaged Python package differs from the packaged pindor"

for page in "$root"/usr/share/man/man1/*.1; do
  MANWIDTH=80 man -l "$page" >/dev/null 2>&1 || fail "man -l $(basename "$page") failed"
done
echo "deb: $(basename "$deb") checked, extracted and run"
