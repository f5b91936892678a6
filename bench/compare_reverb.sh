#!/usr/bin/env bash
# Times the reverb library and two Debian reverbs on 10 s of 48 kHz stereo in blocks of 128, in
# one run, median of 3:
#   - the library through the stand-in runner (build/bench/reverb_bench, with 0 allocations in
#     process checked): a plate with a long tail, and every layer at work;
#   - calf-plugins' Reverb under `lv2bench -b 128 -n 480000` (lilv-utils, its own buffers);
#   - dragonfly-reverb's plate under build/bench/lv2_note_host (it needs the LV2 options and
#     worker features, which lv2bench lacks), fed a 440 Hz sine.
# Prints the times and how many times faster the library is (below 1: slower).
# Usage: bench/compare_reverb.sh [BUILD_DIR]   (default build)
set -euo pipefail
build=${1:-build}
bench="$build/bench/reverb_bench"
host="$build/bench/lv2_note_host"
for tool in "$bench" "$host"; do
  [ -x "$tool" ] || { echo "compare_reverb: $tool not built" >&2; exit 1; }
done
command -v lv2bench >/dev/null || { echo "compare_reverb: lv2bench missing (lilv-utils)" >&2; exit 1; }
calf=http://calf.sourceforge.net/plugins/Reverb
plate=urn:dragonfly:plate

times=$("$bench" --benchmark_repetitions=3 --benchmark_report_aggregates_only=true \
  --benchmark_format=csv 2>/dev/null)
# The library's CPU time (the peers' hosts time their runs; on the reserved core that is CPU).
median() { awk -F, -v n="\"BM_ReverbFile/$1/real_time_median\"" '$1 == n { print $4 }' <<<"$times"; }
reverb_ms=$(median reverb)
layers_ms=$(median all_layers)
calf_ms=$(for _ in 1 2 3; do lv2bench -b 128 -n 480000 "$calf" | awk 'NF == 2 { print $1 * 1000 }'; done |
  sort -g | sed -n 2p)
plate_ms=$("$host" "$plate" --seconds 10 --rate 48000 --block 128 --runs 3 --input sine:440 |
  awk '{ print $1 }')
[ -n "$reverb_ms" ] && [ -n "$layers_ms" ] && [ -n "$calf_ms" ] && [ -n "$plate_ms" ] ||
  { echo "compare_reverb: no figures" >&2; echo "$times" >&2; exit 1; }
awk -v r="$reverb_ms" -v l="$layers_ms" -v c="$calf_ms" -v p="$plate_ms" 'BEGIN {
  printf "10 s of 48 kHz stereo in blocks of 128, median of 3 runs\n"
  printf "  reverb, plate with a long tail           %8.1f ms\n", r
  printf "  reverb, every layer at work              %8.1f ms\n", l
  printf "  calf Reverb (lv2bench)                   %8.1f ms  (%.2f x the plate, %.2f x every layer)\n", c, c / r, c / l
  printf "  dragonfly plate (lv2_note_host)          %8.1f ms  (%.2f x the plate, %.2f x every layer)\n", p, p / r, p / l
}'
