#!/usr/bin/env bash
# cpack builds a .deb from a Release build; unpacked into a scratch root
# it runs and carries its manual, and its control fields are right.
# Usage: debian_package_test.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
source=$1
build=$2
if ! command -v dpkg-deb >/dev/null; then
  echo "SKIP: dpkg-deb is not installed (not a Debian system)"
  exit 77
fi
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failed=0
fail() { echo "FAIL: $*"; failed=1; }

# A Release program of its own, as a user would package it; the tree is
# kept beside this build, so a second run only relinks what changed.
release=$build/package-release
log=$scratch/build.log
{ cmake -S "$source" -B "$release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKOVRA_TESTS=OFF &&
  cmake --build "$release" &&
  (cd "$scratch" && cpack -G DEB --config "$release/CPackConfig.cmake" -B "$scratch/out"); } >"$log" 2>&1 ||
  { cat "$log"; fail "the Release build or cpack failed"; exit 1; }
deb=$(ls "$scratch"/out/*.deb)
[ "$(wc -l <<<"$deb")" = 1 ] || fail "expected one package: $deb"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = kovra ] || fail "Package: $(field Package)"
[ "$(field Section)" = editors ] || fail "Section: $(field Section)"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
[ -n "$(field Description)" ] || fail "no Description"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "Architecture: $(field Architecture)"

dpkg-deb -x "$deb" "$scratch/root"
program=$scratch/root/usr/bin/kovra
[ -x "$program" ] || fail "no usr/bin/kovra in the package"
[ -f "$scratch/root/usr/share/man/man1/kovra.1" ] || fail "no usr/share/man/man1/kovra.1 in the package"
banner=$("$program" --version) || fail "kovra --version failed"
[ "$banner" = "$("$build/kovra" --version)" ] || fail "the packaged program says '$banner'"
grep -qF "Kovra $(field Version) " <<<"$banner" || fail "Version $(field Version) is not the program's: $banner"
MANWIDTH=80 man -l "$scratch/root/usr/share/man/man1/kovra.1" 2>/dev/null | grep -q "kovra - " ||
  fail "the packaged manual does not render"

# The dependencies are computed: none for a static program, the libraries
# for a dynamic one (as under the sanitizers).
if readelf -l "$program" | grep -q "program interpreter"; then
  [ -n "$(field Depends)" ] || fail "a dynamic program without Depends"
else
  [ -z "$(field Depends)" ] || fail "a static program with Depends: $(field Depends)"
fi

[ $failed -eq 0 ] && echo "package: $(basename "$deb") installs kovra $(field Version) and its manual"
exit $failed
