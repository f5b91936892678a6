#!/usr/bin/env bash
# Times the rotary speaker library and two Debian rotary speakers on 10 s of 48 kHz stereo in
# blocks of 128, in one run: the library through the stand-in runner on a test file
# (rotary_bench, median of 3, at its start values and with every stage at work), and
# `lv2bench -b 128 -n 480000` (lilv-utils) on calf-plugins' RotarySpeaker and setbfree's whirl
# (median of 3). Prints the times and how many times faster the library is.
# Usage: bench/compare_rotary.sh [BUILD_DIR]   (default build; needs build/bench/rotary_bench)
set -euo pipefail
build=${1:-build}
bench="$build/bench/rotary_bench"
[ -x "$bench" ] || { echo "compare_rotary: $bench not built" >&2; exit 1; }
command -v lv2bench >/dev/null || { echo "compare_rotary: lv2bench missing (lilv-utils)" >&2; exit 1; }
calf=http://calf.sourceforge.net/plugins/RotarySpeaker
whirl=$(lv2ls | grep -m1 'b_whirl#simple' || true)
[ -n "$whirl" ] || { echo "compare_rotary: setbfree's whirl missing (setbfree)" >&2; exit 1; }

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
"$bench" --write-signal="$tmp/chord.wav"
ROTARY_BENCH_FILE="$tmp/chord.wav" "$bench" --benchmark_repetitions=3 \
  --benchmark_report_aggregates_only=true --benchmark_format=csv >"$tmp/times.csv" 2>/dev/null

# Median real time in ms of the named benchmark.
median() { awk -F, -v n="\"$1/real_time_median\"" '$1 == n { print $3 }' "$tmp/times.csv"; }
# Median of three lv2bench runs of a plugin, in ms.
peer() {
  for _ in 1 2 3; do lv2bench -b 128 -n 480000 "$1" | awk 'NF == 2 { print $1 * 1000 }'; done |
    sort -g | sed -n 2p
}
defaults=$(median BM_RotaryFile/defaults)
stages=$(median BM_RotaryFile/all_stages)
calf_ms=$(peer "$calf")
whirl_ms=$(peer "$whirl")
[ -n "$defaults" ] && [ -n "$stages" ] && [ -n "$calf_ms" ] && [ -n "$whirl_ms" ] ||
  { cat "$tmp/times.csv" >&2; exit 1; }
awk -v d="$defaults" -v s="$stages" -v c="$calf_ms" -v w="$whirl_ms" 'BEGIN {
  printf "10 s of 48 kHz stereo in blocks of 128, median of 3 runs\n"
  printf "  rotary speaker, start values           %8.1f ms\n", d
  printf "  rotary speaker, every stage at work    %8.1f ms\n", s
  printf "  calf RotarySpeaker (lv2bench)          %8.1f ms  (%.2f x the start values, %.2f x every stage)\n", c, c / d, c / s
  printf "  setBfree whirl simple (lv2bench)       %8.1f ms  (%.2f x the start values, %.2f x every stage)\n", w, w / d, w / s
}'
