#!/usr/bin/env bash
# The manual renders without a single warning, and names every switch,
# every command of the key sets and every variable the program reads.
# Usage: manual_test.sh SOURCE_DIR
set -euo pipefail
src=$1
page=$src/docs/kovra.1
failed=0
fail() { echo "FAIL: $*"; failed=1; }

if command -v mandoc >/dev/null; then
  lint=$(mandoc -Tlint -W warning "$page" 2>&1) || fail "mandoc -Tlint: $lint"
  [ -z "$lint" ] || fail "mandoc -Tlint: $lint"
else
  fail "mandoc is not installed (Debian's mandoc)"
fi
warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null) || fail "man -l failed: $warnings"
[ -z "$warnings" ] || fail "man --warnings: $warnings"
text=$(MANWIDTH=80 man -l "$page" 2>/dev/null | sed "s/.\x08//g")

# The page names the version the project builds.
version=$(sed -n 's/^project(kovra VERSION \([0-9.]*\).*/\1/p' "$src/CMakeLists.txt")
grep -q "^\.TH KOVRA 1 [^ ]* \"Kovra $version\"" "$page" || fail "the .TH line does not name Kovra $version"

for section in NAME SYNOPSIS DESCRIPTION OPTIONS KEYS FILES ENVIRONMENT "EXIT STATUS" SIGNALS BUGS "SEE ALSO"; do
  grep -qx "$section" <<<"$text" || fail "no section $section"
done

# Every switch letter the parser acts on, as /X.
for letter in $(grep -oE "case '[a-z]': startup_state|case '[a-z]': edit|case '[a-z]': parse" \
                  "$src/startup/options.cc" | cut -c7); do
  upper=$(tr a-z A-Z <<<"$letter")
  grep -q "^ *\/$upper" <<<"$text" || fail "switch /$upper not described"
done
for item in "+N" "--help" "--version" KOVRA; do
  grep -qF -- "$item" <<<"$text" || fail "$item not described"
done

# Every label of the three key sets ("1Select" gives Select).
labels=$(grep -oE '"[0-9]+[A-Z][A-Za-z ]*"' "$src/commands/key_sets.cc" | sed -E 's/"[0-9]+(.*)"/\1/' | sort -u)
[ -n "$labels" ] || fail "no key-set labels found in commands/key_sets.cc"
while IFS= read -r label; do
  keys=$(sed -n '/^KEYS$/,/^FILES$/p' <<<"$text")
  grep -qF "$label" <<<"$keys" || fail "command '$label' not in KEYS"
done <<<"$labels"

# Every environment variable the program reads.
vars=$(grep -rhoE '(getenv|dos_environment_value)\("[A-Z_]+"\)' "$src"/platform "$src"/startup \
         "$src"/files "$src"/commands "$src"/services 2>/dev/null | grep -oE '"[A-Z_]+"' | tr -d '"' | sort -u || true)
environment=$(sed -n '/^ENVIRONMENT$/,/^EXIT STATUS$/p' <<<"$text")
for v in $vars; do
  grep -qw "$v" <<<"$environment" || fail "variable $v not in ENVIRONMENT"
done

[ $failed -eq 0 ] && echo "manual: no warnings, every switch, command and variable described"
exit $failed
