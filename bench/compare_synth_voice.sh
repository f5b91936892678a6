#!/usr/bin/env bash
# Times the synth voice and calf-plugins' Monosynth, each holding one note (A4, velocity 100)
# from the first sample for 10 s at 48 kHz in blocks of 128, in one run, ROUNDS rounds (default
# 5) taken in turn, each the median of 3:
#   - the voice through the stand-in runner (build/bench/synth_voice_bench, BM_VoiceHeldNote,
#     which also counts the allocations in process);
#   - with OLD_LIBRARY given, that build of the voice too (e.g. one of an earlier commit), timed
#     by the same program;
#   - Monosynth through build/bench/lv2_note_host, a small lilv host that sends the Note On in
#     the plugin's MIDI atom input at frame 0 of the first block and times only the plugin's
#     run() calls (lv2bench feeds no MIDI, so it would time an idle synth).
# Prints the median and the spread (lowest-highest) of the rounds and how many times faster the
# voice is (below 1: slower). Pin it to one core (taskset -c N) for steady figures.
# Usage: bench/compare_synth_voice.sh [BUILD_DIR] [OLD_LIBRARY]   (default build)
set -euo pipefail
build=${1:-build}
old=${2:-}
rounds=${ROUNDS:-5}
bench="$build/bench/synth_voice_bench"
host="$build/bench/lv2_note_host"
monosynth=http://calf.sourceforge.net/plugins/Monosynth
for tool in "$bench" "$host"; do
  [ -x "$tool" ] || { echo "compare_synth_voice: $tool not built" >&2; exit 1; }
done
[ -z "$old" ] || [ -f "$old" ] || { echo "compare_synth_voice: no $old" >&2; exit 1; }

voice() {  # [LIBRARY]: median of 3 held notes, ms
  VORN_SYNTH_VOICE_LIBRARY=${1:-} "$bench" --benchmark_filter=BM_VoiceHeldNote \
    --benchmark_repetitions=3 --benchmark_report_aggregates_only=true \
    --benchmark_format=csv 2>/dev/null | awk -F, '$1 ~ /BM_VoiceHeldNote.*_median"$/ { print $3 }'
}
new_ms=() old_ms=() peer_ms=()
for ((r = 0; r < rounds; ++r)); do
  new_ms+=("$(voice)")
  [ -z "$old" ] || old_ms+=("$(voice "$(realpath "$old")")")
  peer_ms+=("$("$host" "$monosynth" --seconds 10 --rate 48000 --block 128 --note 69 --runs 3 |
    awk '{ print $1 }')")
done
[ -n "${new_ms[0]}" ] && [ -n "${peer_ms[0]}" ] || { echo "compare_synth_voice: no figures" >&2; exit 1; }
# Median and spread of a list of figures: "MEDIAN LOW HIGH".
summary() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END {
  printf "%s %s %s\n", (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2), v[1], v[NR] }'; }
read -r v v_lo v_hi <<<"$(summary "${new_ms[@]}")"
read -r p p_lo p_hi <<<"$(summary "${peer_ms[@]}")"
printf "one note held for 10 s, 48 kHz, blocks of 128; %d rounds, each the median of 3 runs\n" "$rounds"
printf "  synth voice (stand-in runner)      %8.1f ms  (%.1f-%.1f)\n" "$v" "$v_lo" "$v_hi"
if [ -n "$old" ]; then
  read -r o o_lo o_hi <<<"$(summary "${old_ms[@]}")"
  printf "  the same, %-24s %8.1f ms  (%.1f-%.1f): now %.2f x its time\n" "$(basename "$old")" \
    "$o" "$o_lo" "$o_hi" "$(awk -v v="$v" -v o="$o" 'BEGIN { print v / o }')"
fi
printf "  calf Monosynth (lv2_note_host)     %8.1f ms  (%.1f-%.1f)\n" "$p" "$p_lo" "$p_hi"
awk -v v="$v" -v p="$p" 'BEGIN { printf "  the voice is %.2f x as fast\n", p / v }'
