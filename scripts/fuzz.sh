#!/bin/sh
# Builds the key decoder's fuzz target with clang into build-fuzz and runs
# it for the given number of seconds (default 60). The seed corpus is
# made here from known key sequences; nothing of it is kept in the tree.
set -eu
seconds=${1:-60}
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-fuzz"

cmake -S "$root" -B "$build" -G Ninja -DKOVRA_FUZZ=ON -DKOVRA_TESTS=OFF -DKOVRA_WERROR=ON \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
ninja -C "$build" key_decoder_fuzz

corpus="$build/fuzz-corpus"
mkdir -p "$corpus"
n=0
# Each seed: a configuration byte, a split byte, then the sequence.
for seq in 'a' '\033' '\033[A' '\033OP' '\033[1;5D' '\033[15;2~' '\033[[A' '\033[7$' \
    '\033[11^' '\033Od' '\033\033[11~' '\033[27;5;13~' '\033[97;;97u' '\033[57443u' \
    '\033[57443;3:3u' '\033[1;5:2A' '\033[?1u\033[?62;c' '\033[?2026;2$y' '\033[8;25;80t' \
    '\033[200~' '\033]11;rgb:0/0/0\007' '\033P>|XTerm(379)\033\\' '\303\251' '\342\202\254' \
    '\033[I' '\033Op' '\033a' '\177' '\010'; do
  for config in '\000' '\007'; do
    n=$((n + 1))
    printf "$config\\003$seq" >"$corpus/seed-$n"
  done
done

# Sequences longer than the decoder holds (256 and 2,048 bytes), whose
# rest is dropped over the reads after.
long=$(head -c 2100 /dev/zero | tr '\0' 'A')
printf '\000\200\033]52;c;%s\007a' "$long" >"$corpus/seed-long-osc"
printf '\000\100\033[%s~a' "$(echo "$long" | tr 'A' '1' | head -c 300)" >"$corpus/seed-long-csi"

"$build/tests/fuzz/key_decoder_fuzz" -max_total_time="$seconds" -max_len=4096 \
  -print_final_stats=1 "$corpus"
