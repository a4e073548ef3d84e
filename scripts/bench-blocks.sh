#!/usr/bin/env bash
# What short blocks cost against long ones, in instructions: the whole engine rendering 8 held
# notes of each sound at 48 kHz in blocks of 32, 64 and 256 frames under callgrind. Each case
# renders twice, for a short and a longer time; the difference is the instructions of the extra
# audio alone, without start-up, and each block length's is shown against the 256-frame one's.
#   scripts/bench-blocks.sh [build folder, default build-bench]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-bench}
bench="$build/bench/corvane_whole_bench"
if [ ! -x "$bench" ]; then
  echo "no $bench: run scripts/bench.sh (or build corvane_whole_bench) first" >&2
  exit 1
fi
command -v valgrind >/dev/null || { echo "valgrind is needed" >&2; exit 1; }
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

instructions() { # sound block seconds
  valgrind --tool=callgrind --callgrind-out-file="$out/cg" "$bench" --sound "$1" --notes 8 --block "$2" \
    --seconds "$3" --once >/dev/null 2>&1
  sed -n 's/^summary: //p' "$out/cg"
}

printf '%-8s %6s %16s %9s\n' sound block "instr/s audio" "vs 256"
for sound in initial default heavy; do
  declare -A perSecond=()
  for block in 256 32 64; do
    short=$(instructions "$sound" "$block" 0.5)
    long=$(instructions "$sound" "$block" 1.5)
    perSecond[$block]=$((long - short))
    printf '%-8s %6s %16d %9s\n' "$sound" "$block" "${perSecond[$block]}" \
      "$(awk -v a="${perSecond[$block]}" -v b="${perSecond[256]}" 'BEGIN { printf "%.3f", a / b }')"
  done
  unset perSecond
done
