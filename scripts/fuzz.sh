#!/bin/sh
# Builds the fuzz targets with clang into build-fuzz and runs each for a
# share of the given number of seconds (default 60):
#   scripts/fuzz.sh [SECONDS]         run; the tree is left as it was
#   scripts/fuzz.sh --keep [SECONDS]  run, then merge what was found into
#                                     the kept corpus (minimized)
# Each target starts from its corpus kept in tests/fuzz/corpus/TARGET and
# from seeds made here. What a run finds goes into build-fuzz/corpus/TARGET
# only, and crashing inputs into build-fuzz/artifacts/.
set -eu
keep=0
if [ "${1:-}" = "--keep" ]; then
  keep=1
  shift
fi
seconds=${1:-60}
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-fuzz"
kept="$root/tests/fuzz/corpus"
targets="key_decoder terminfo paste renderer"

"$root/scripts/ensure-packages.sh" clang cmake ninja-build libvterm-dev pkg-config
cmake -S "$root" -B "$build" -G Ninja -DKOVRA_FUZZ=ON -DKOVRA_TESTS=OFF -DKOVRA_WERROR=ON \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
binaries=
for t in $targets; do binaries="$binaries ${t}_fuzz"; done
# shellcheck disable=SC2086
ninja -C "$build" $binaries

seeds="$build/seeds"
rm -rf "$seeds"
for t in $targets; do mkdir -p "$seeds/$t" "$build/corpus/$t"; done
mkdir -p "$build/artifacts"

# The key decoder. Each seed: a configuration byte, a split byte, then
# the sequence.
n=0
for seq in 'a' '\033' '\033[A' '\033OP' '\033[1;5D' '\033[15;2~' '\033[[A' '\033[7$' \
    '\033[11^' '\033Od' '\033\033[11~' '\033[27;5;13~' '\033[97;;97u' '\033[57443u' \
    '\033[57443;3:3u' '\033[1;5:2A' '\033[?1u\033[?62;c' '\033[?2026;2$y' '\033[8;25;80t' \
    '\033[200~' '\033]11;rgb:0/0/0\007' '\033P>|XTerm(379)\033\\' '\303\251' '\342\202\254' \
    '\033[I' '\033Op' '\033a' '\177' '\010'; do
  for config in '\000' '\007'; do
    n=$((n + 1))
    printf "$config\\003$seq" >"$seeds/key_decoder/seed-$n"
  done
done
# Sequences longer than the decoder holds (256 and 2,048 bytes), whose
# rest is dropped over the reads after.
long=$(head -c 2100 /dev/zero | tr '\0' 'A')
printf '\000\200\033]52;c;%s\007a' "$long" >"$seeds/key_decoder/seed-long-osc"
printf '\000\100\033[%s~a' "$(echo "$long" | tr 'A' '1' | head -c 300)" >"$seeds/key_decoder/seed-long-csi"

# The terminfo reader: the system's own entries, in both number formats.
for term in x/xterm x/xterm-256color l/linux v/vt220; do
  for dir in /usr/share/terminfo /lib/terminfo /etc/terminfo; do
    if [ -r "$dir/$term" ]; then
      cat "$dir/$term" >"$seeds/terminfo/$(basename "$term")"
      break
    fi
  done
done

# The paste collector: a capacity byte, a piece byte, then the paste.
n=0
for paste in 'abc\033[201~' 'a\r\nb\rc\nd\033[201~x' '\303\251\342\224\200\360\237\230\200\033[201~' \
    '\033[20x\033[2\033[201~' 'a\342\231\252\n\342\227\231\033[201~' '\377\200\303(\355\240\200' \
    'no end marker\r'; do
  for config in '\004\000' '\100\002'; do
    n=$((n + 1))
    printf "$config$paste" >"$seeds/paste/seed-$n"
  done
done

# The renderer: a size, capabilities and a window, then edits, each
# followed by an update.
printf '\030\117\000\027\000\005\003\101\017\007\001\000\000\040\007\007\000' >"$seeds/renderer/seed-1"
printf '\030\117\012\027\002\000\001\001\007\001\005\077\002\003\007\007\000\003\004\012\002\007\000' \
  >"$seeds/renderer/seed-2"
printf '\004\011\377\003\006\004\010\007\001\000\003\000\002\377\377\007\000\005\070\007\001' \
  >"$seeds/renderer/seed-3"

count=$(echo "$targets" | wc -w)
share=$((seconds / count))
[ "$share" -ge 1 ] || share=1
# The first directory takes the new finds, so the kept one is only read.
kept_of() { if [ -d "$kept/$1" ]; then echo "$kept/$1"; fi; }
for t in $targets; do
  echo "== $t: $share s"
  # shellcheck disable=SC2046
  "$build/tests/fuzz/${t}_fuzz" -max_total_time="$share" -max_len=4096 -print_final_stats=1 \
    -artifact_prefix="$build/artifacts/" "$build/corpus/$t" $(kept_of "$t") "$seeds/$t"
done

# Minimized on coverage edges alone (not hit counts), which keeps each
# kept corpus to a few hundred small files at most.
if [ "$keep" = 1 ]; then
  mkdir -p "$kept"
  for t in $targets; do
    merged="$build/merged/$t"
    rm -rf "$merged"
    mkdir -p "$merged"
    # shellcheck disable=SC2046
    "$build/tests/fuzz/${t}_fuzz" -merge=1 -use_counters=0 -max_len=4096 "$merged" \
      $(kept_of "$t") "$build/corpus/$t" "$seeds/$t"
    rm -rf "${kept:?}/$t"
    mv "$merged" "$kept/$t"
  done
  for t in $targets; do echo "$t: $(ls "$kept/$t" | wc -l) files, $(cat "$kept/$t"/* | wc -c) bytes"; done
fi
