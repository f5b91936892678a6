#!/usr/bin/env bash
# Each patch library's cost per second of audio (CPU time; 48 kHz stereo, blocks of 128) on
# this machine and under qemu-aarch64 from the aarch64 build, side by side. Information only:
# an emulated figure says little about the device's processor.
#   bench/emulated_cost.sh [NATIVE_BUILD] [AARCH64_BUILD]     (default: build build-aarch64)
set -euo pipefail
cd "$(dirname "$0")/.."
native="${1:-build}" cross="${2:-build-aarch64}"
emulator="$(command -v qemu-aarch64)"

# CPU ms per iteration (one second of audio) from a benchmark's CSV output.
cost() {
  "$@" --benchmark_format=csv 2>/dev/null |
    awk -F, '/^"BM_/ { printf "%.2f %s\n", $4, $5; exit }'
}

printf '| library | native (x86-64) | emulated aarch64 | ratio |\n|---|---|---|---|\n'
shopt -s nullglob
for program in "$native"/bench/bench_*; do
  name="${program##*/bench_}"
  [ "$name" != testpatch ] && [ -x "$cross/bench/bench_$name" ] || continue
  read -r here unit < <(cost "$program")
  read -r there _ < <(cost "$emulator" "$cross/bench/bench_$name")
  ratio="$(awk -v a="$here" -v b="$there" 'BEGIN { if (a > 0) printf "%.1fx", b / a }')"
  printf '| %s | %s %s | %s %s | %s |\n' "$name" "$here" "$unit" "$there" "$unit" "$ratio"
done
