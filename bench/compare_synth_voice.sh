#!/usr/bin/env bash
# Times the synth voice and calf-plugins' Monosynth, each holding one note (A4, velocity 100)
# from the first sample for 10 s at 48 kHz in blocks of 128, in one run, median of 3:
#   - the voice through the stand-in runner (build/bench/synth_voice_bench, BM_VoiceHeldNote,
#     which also counts the allocations in process);
#   - Monosynth through build/bench/lv2_note_host, a small lilv host that sends the Note On in
#     the plugin's MIDI atom input at frame 0 of the first block and times only the plugin's
#     run() calls (lv2bench feeds no MIDI, so it would time an idle synth).
# Prints both times and how many times faster the voice is (below 1: slower).
# Usage: bench/compare_synth_voice.sh [BUILD_DIR]   (default build)
set -euo pipefail
build=${1:-build}
bench="$build/bench/synth_voice_bench"
host="$build/bench/lv2_note_host"
monosynth=http://calf.sourceforge.net/plugins/Monosynth
for tool in "$bench" "$host"; do
  [ -x "$tool" ] || { echo "compare_synth_voice: $tool not built" >&2; exit 1; }
done

voice_ms=$("$bench" --benchmark_filter=BM_VoiceHeldNote --benchmark_repetitions=3 \
  --benchmark_report_aggregates_only=true --benchmark_format=csv 2>/dev/null |
  awk -F, '$1 ~ /BM_VoiceHeldNote.*_median"$/ { print $3 }')
peer_ms=$("$host" "$monosynth" --seconds 10 --rate 48000 --block 128 --note 69 --runs 3 |
  awk '{ print $1 }')
[ -n "$voice_ms" ] && [ -n "$peer_ms" ] || { echo "compare_synth_voice: no figures" >&2; exit 1; }
awk -v v="$voice_ms" -v p="$peer_ms" 'BEGIN {
  printf "one note held for 10 s, 48 kHz, blocks of 128, median of 3 runs\n"
  printf "  synth voice (stand-in runner)      %8.1f ms\n", v
  printf "  calf Monosynth (lv2_note_host)     %8.1f ms\n", p
  printf "  the voice is %.2f x as fast\n", p / v
}'
