// The rotary speaker library through the stand-in runner on a 10 s stereo file at 48 kHz in
// blocks of 128, with the allocations made while processing counted. One iteration processes
// the whole file, so its time compares with `lv2bench -b 128 -n 480000` of the peers.
//   rotary_bench --write-signal=FILE   writes the 10 s test file (a chord with a moving pan)
//   ROTARY_BENCH_FILE=FILE rotary_bench   times the library on that file
//   ROTARY_BENCH_LIBRARY=LIB.so rotary_bench   times another build of the library (A/B)
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

#include "alloc_count.hpp"
#include "host/audio_file.hpp"
#include "host/host.hpp"
#include "signal_main.hpp"

namespace {

constexpr double RATE = 48000;
constexpr std::size_t BLOCK = 128;
constexpr std::size_t FILE_SECONDS = 10;

// Three organ-like partials per note of a chord, the right channel a little behind the left.
vornhost::Audio chord(std::size_t seconds) {
  vornhost::Audio audio;
  const std::size_t n = seconds * std::size_t(RATE);
  audio.channels.assign(2, std::vector<double>(n));
  for (std::size_t i = 0; i < n; ++i) {
    const double t = double(i) / RATE;
    double x = 0;
    for (double hz : {130.81, 164.81, 196.0})
      for (int h = 1; h <= 3; ++h) x += std::sin(2 * std::numbers::pi * hz * h * t) / (3.0 * h);
    audio.channels[0][i] = 0.2 * x;
    audio.channels[1][i] = 0.2 * x * (0.8 + 0.2 * std::cos(2 * std::numbers::pi * 0.5 * t));
  }
  return audio;
}

struct Setting {
  std::size_t index;
  double value;
};

// The settings of a run: none (the start values), or every stage at work.
const std::vector<Setting> ALL_STAGES = {
    {0, 60},  {3, 100}, {4, 100}, {5, 100},  {6, 100},  {7, 100},
    {8, 100}, {9, 0},   {10, 50}, {11, 100}, {12, 100},
};

void BM_RotaryFile(benchmark::State& state, const std::vector<Setting>* settings) {
  const char* path = std::getenv("ROTARY_BENCH_FILE");
  vornhost::Audio audio;
  std::string error;
  if (path ? !vornhost::read_audio(path, audio, error) : (audio = chord(FILE_SECONDS), false))
    return state.SkipWithError(error.c_str());
  const char* library = std::getenv("ROTARY_BENCH_LIBRARY");
  auto host = vornhost::Host::load(library ? library : ROTARY_LIBRARY, error);
  if (!host) return state.SkipWithError(error.c_str());
  host->start(RATE, BLOCK);
  host->deliver_events(1e-9);
  if (settings)
    for (const Setting& s : *settings) host->set_parameter(s.index, s.value, 0);
  // A block at a time into outputs of one block, written again each block as a runner's are
  // (as the peers' are in lv2bench); the input is read where it lies in the file.
  std::vector<double> left(BLOCK), right(BLOCK);
  double* outs[] = {left.data(), right.data()};
  auto play = [&](std::size_t frames) {
    for (std::size_t at = 0; at < frames; at += BLOCK) {
      const double* ins[] = {audio.channels[0].data() + at, audio.channels[1].data() + at};
      host->process(ins, 2, outs, 2, std::min(BLOCK, frames - at));
    }
  };
  const std::size_t n = audio.frames();
  play(BLOCK * 8);  // the start-up ramps and reports
  long counted = 0;
  bool rising = true;
  for (auto _ : state) {
    if (settings) {  // the rate moves between runs, so the rotor ramps are at work too
      host->set_parameter(0, rising ? 90 : 30, host->now_ms());
      rising = !rising;
    }
    alloc_count::start();
    play(n);
    counted += alloc_count::stop();
    benchmark::DoNotOptimize(left.data());
  }
  state.counters["allocations"] = double(counted);
  if (counted != 0) state.SkipWithError("the rotary speaker allocated while processing");
}
BENCHMARK_CAPTURE(BM_RotaryFile, defaults, nullptr)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_RotaryFile, all_stages, &ALL_STAGES)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  return vornbench::main_with_signal(argc, argv, [] { return chord(FILE_SECONDS); });
}
