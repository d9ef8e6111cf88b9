#!/usr/bin/env bash
# cmake --install puts the program and its manual, and nothing else, under
# the prefix, and under DESTDIR when given.
# Usage: install_test.sh BUILD_DIR
set -euo pipefail
build=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failed=0
fail() { echo "FAIL: $*"; failed=1; }
expected=$'bin/kovra\nshare/man/man1/kovra.1'

check_tree() {  # root, what it was installed as
  local listing
  listing=$(cd "$1" && find . -type f | sed 's|^\./||' | sort)
  [ "$listing" = "$expected" ] || fail "$2 installed: $listing"
  [ -x "$1/bin/kovra" ] || return 0
  local version
  version=$("$1/bin/kovra" --version) || fail "$2: kovra --version failed"
  grep -q "^Kovra " <<<"$version" || fail "$2: kovra --version printed '$version'"
  MANWIDTH=80 man -l "$1/share/man/man1/kovra.1" 2>/dev/null | grep -q "kovra - " ||
    fail "$2: the installed manual does not render"
}

cmake --install "$build" --prefix "$scratch/prefix" >/dev/null
check_tree "$scratch/prefix" "--prefix"

DESTDIR="$scratch/stage" cmake --install "$build" --prefix /opt/kovra >/dev/null
check_tree "$scratch/stage/opt/kovra" "DESTDIR"
if [ -n "$(find /opt/kovra -newer "$scratch" 2>/dev/null)" ]; then
  fail "DESTDIR ignored: /opt/kovra was written"
fi

[ $failed -eq 0 ] && echo "install: bin/kovra and share/man/man1/kovra.1, with --prefix and DESTDIR"
exit $failed
