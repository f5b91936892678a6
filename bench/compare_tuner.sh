#!/usr/bin/env bash
# Times the tuner library and Debian's aubio pitch detector (aubiopitch -B 2048 -H 64 with
# -p yin and with -p yinfast, its fastest method; package aubio-tools) on the same 10 s file of
# plucked notes, in one run, and prints the times and their ratios. Each figure covers reading
# the file and analysing all of it.
# Usage: bench/compare_tuner.sh [BUILD_DIR]   (default build; needs build/bench/tuner_bench)
set -euo pipefail
build=${1:-build}
bench="$build/bench/tuner_bench"
[ -x "$bench" ] || { echo "compare_tuner: $bench not built" >&2; exit 1; }
command -v aubiopitch >/dev/null || { echo "compare_tuner: aubiopitch missing (aubio-tools)" >&2; exit 1; }

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
"$bench" --write-signal="$tmp/notes.wav"
TUNER_BENCH_FILE="$tmp/notes.wav" "$bench" --benchmark_filter='File' \
  --benchmark_repetitions=3 --benchmark_report_aggregates_only=true \
  --benchmark_format=csv >"$tmp/times.csv" 2>/dev/null

# Median real time in ms of the named benchmark.
median() { awk -F, -v n="\"$1/real_time_median\"" '$1 == n { print $3 }' "$tmp/times.csv"; }
tuner=$(median BM_TunerFile)
yin=$(median BM_AubioPitchFile/yin)
yinfast=$(median BM_AubioPitchFile/yinfast)
[ -n "$tuner" ] && [ -n "$yin" ] && [ -n "$yinfast" ] || { cat "$tmp/times.csv" >&2; exit 1; }
awk -v t="$tuner" -v a="$yin" -v f="$yinfast" 'BEGIN {
  printf "10 s of audio, 48 kHz stereo file, median of 3 runs\n"
  printf "  tuner (libvorngen.1772737744.JTQPitchwise.1.4.3) %8.1f ms\n", t
  printf "  aubiopitch -p yin -B 2048 -H 64                  %8.1f ms  (%.1f x the tuner)\n", a, a / t
  printf "  aubiopitch -p yinfast -B 2048 -H 64              %8.1f ms  (%.1f x the tuner)\n", f, f / t
}'
