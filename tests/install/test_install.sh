#!/usr/bin/env bash
# The install, as a lab or another project uses it: cmake --install into a
# temporary prefix and with DESTDIR, then
# - a consumer project (tests/install/consumer) finds Pindor with
#   find_package, runs a bundled example in memory through the run API and
#   gets the installed pindor's outputs and standard output byte for byte;
#   the same program built with pkg-config --cflags --libs pindor does too;
# - the installed pindor reproduces the reference runs of tests/reference;
# - libpindor has its SONAME and exports the names of the API alone (C++
#   names of namespace pindor declared in the installed headers, C names
#   beginning pindor_);
# - every program has a manual page that man renders.
# Usage: test_install.sh BUILD_DIR SOURCE_DIR CXX MAN_PAGES   (MAN_PAGES: ON when built)
set -euo pipefail
build=$(realpath "$1") src=$(realpath "$2") cxx=$3 man_pages=$4
# shellcheck source=tests/install/support.sh
source "$src/tests/install/support.sh"

prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null
for f in bin/pindor bin/pindor-export bin/pindor-batch bin/pindor-met bin/pindor-check \
  bin/pindor-plot include/pindor/pindor.h lib/cmake/Pindor/PindorConfig.cmake \
  lib/pkgconfig/pindor.pc share/pindor/examples/enf_oakridge.ini; do
  [ -e "$prefix/$f" ] || fail "the install has no $f"
done
for f in pindor-inputs-doc pindor-outputs-doc; do
  [ ! -e "$prefix/bin/$f" ] || fail "the build-time tool $f is installed"
done
for header in "$prefix"/include/pindor/*; do
  [[ $(basename "$header") =~ ^pindor(_api|_messages|_met_table|_parameter_table|_records|_version|_c)?\.h$ ]] ||
    fail "include/pindor holds $(basename "$header"), which is not a header of the API"
done

# A manual page for every program, which man renders.
for program in "$prefix"/bin/*; do
  [ "$man_pages" = ON ] || break
  name=$(basename "$program")
  page=$prefix/share/man/man1/$name.1
  [ -f "$page" ] || fail "no manual page $name.1"
  shown=$(MANWIDTH=80 man -l "$page" 2>&1) || fail "man -l $name.1 failed: $shown"
  grep -q "^NAME" <<<"$shown" && grep -qE "^ +$name +- " <<<"$shown" ||
    fail "man -l $name.1 shows no NAME section for $name: $(head -n 5 <<<"$shown")"
done

# DESTDIR: everything lands under it, the same files as with --prefix.
DESTDIR=$work/dest cmake --install "$build" --prefix /opt/pindor >/dev/null
[ "$(ls "$work/dest")" = opt ] || fail "DESTDIR install wrote outside DESTDIR/opt: $(ls "$work/dest")"
diff <(cd "$prefix" && find . | sort) <(cd "$work/dest/opt/pindor" && find . | sort) ||
  fail "the DESTDIR install holds other files than the prefix install"

# The shared library: its SONAME, and nothing exported but the API.
lib=$(ls "$prefix"/lib/libpindor.so.*.*.*)
soname=$(readelf -d "$lib" | sed -nE 's/.*\(SONAME\).*\[(.*)\]/\1/p')
[ -n "$soname" ] && [ -e "$prefix/lib/$soname" ] || fail "libpindor has no SONAME it is installed as ($soname)"
[ "$(readlink "$prefix/lib/libpindor.so")" = "$soname" ] || fail "libpindor.so is no link to $soname"
nm -D --defined-only "$lib" | awk '{print $NF}' >"$work/symbols"
[ -s "$work/symbols" ] || fail "libpindor exports nothing"
names=$(cat "$prefix"/include/pindor/*.h)
while read -r sym; do
  if [[ $sym == pindor_* ]]; then
    continue  # a C function of the API
  fi
  shown=$(echo "$sym" | c++filt)
  [[ $shown =~ ^((typeinfo|typeinfo\ name|vtable)\ for\ )?pindor::([A-Za-z_0-9:]+) ]] ||
    fail "libpindor exports $shown, which is not in namespace pindor"
  # pindor::met_cache::find -> find, checked against the installed headers
  name=${BASH_REMATCH[3]##*::}
  grep -qw -- "$name" <<<"$names" || fail "libpindor exports $shown, which no installed header declares"
done <"$work/symbols"
grep -qx '_ZN6pindor3runERKNS_10run_inputsERKNS_11run_optionsE' "$work/symbols" ||
  fail "libpindor does not export pindor::run"
# Every function and class that pindor.h declares at namespace level carries
# PINDOR_API, so that none is left hidden in the library (a struct of data
# needs none).
unmarked=$(grep -nE '^(class [a-z_]+ \{|[A-Za-z_][A-Za-z_:<>, ]*[A-Za-z_>][*&]? [a-z_]+\()' \
  "$prefix/include/pindor/pindor.h" | grep -vE '^[0-9]+:PINDOR_API ' || true)
[ -z "$unmarked" ] || fail "pindor.h declares without PINDOR_API: $unmarked"

# The bundled example c3grass_hamilton by the installed pindor, in a copy of
# the installed examples.
cp -r "$prefix/share/pindor/examples" "$work/examples"
(cd "$work/examples" && "$prefix/bin/pindor" c3grass_hamilton.ini >outputs/c3grass_hamilton.stdout)
example=$work/examples/outputs/c3grass_hamilton

# The consumer through the CMake package...
cmake -S "$src/tests/install/consumer" -B "$work/consumer" -DCMAKE_PREFIX_PATH="$prefix" \
  -DCMAKE_CXX_COMPILER="$cxx" >/dev/null
cmake --build "$work/consumer" >/dev/null
"$work/consumer/run_example" "$work/examples" c3grass_hamilton.ini "$work/cmake_run"
same_outputs "$example" "$work/cmake_run"
# With the static archive installed, the consumer links it as well.
if [ -e "$prefix/lib/libpindor.a" ]; then
  cmake -S "$src/tests/install/consumer" -B "$work/consumer_static" -DCMAKE_PREFIX_PATH="$prefix" \
    -DCMAKE_CXX_COMPILER="$cxx" -DLINK_STATIC=ON >/dev/null
  cmake --build "$work/consumer_static" >/dev/null
  if readelf -d "$work/consumer_static/run_example" | grep -q 'libpindor\.so'; then
    fail "the consumer linked with Pindor::pindor_static needs libpindor.so"
  fi
  "$work/consumer_static/run_example" "$work/examples" c3grass_hamilton.ini "$work/static_run"
  same_outputs "$example" "$work/static_run"
fi
# ...and through pkg-config.
flags=$(PKG_CONFIG_PATH=$prefix/lib/pkgconfig pkg-config --cflags --libs pindor)
# shellcheck disable=SC2086 # the flags are words
"$cxx" -std=c++20 "$src/tests/install/consumer/run_example.cpp" $flags \
  -Wl,-rpath,"$prefix/lib" -o "$work/run_example_pc"
"$work/run_example_pc" "$work/examples" c3grass_hamilton.ini "$work/pc_run"
same_outputs "$example" "$work/pc_run"

# The reference runs by the installed pindor, all chains in one directory.
ref=$src/tests/reference
mkdir -p "$work/ref/out"
cp "$ref"/inputs/* "$work/ref/"
for name in $(sed -nE 's/^reference: +//p' "$ref/runs.txt"); do
  (cd "$work/ref" && "$prefix/bin/pindor" "$name.ini" >"out/$name.stdout" 2>"../$name.stderr") ||
    fail "the installed pindor failed on the reference run $name"
done
for f in "$ref"/expected/*; do
  cmp "$f" "$work/ref/out/$(basename "$f")" || fail "the reference output $(basename "$f") differs"
done
echo "install: programs, library, headers, CMake package, pkg-config and examples checked"
