// The reverb library through the stand-in runner on 10 s of stereo at 48 kHz in blocks of 128,
// with the allocations made while processing counted. One iteration processes all 10 s, so its
// time compares with `lv2bench -b 128 -n 480000` of the peers: the input is read where it lies
// in the signal, the output written into one block's buffers again each block, as a runner's
// are (and as the peers' are in lv2bench). REVERB_BENCH_LIBRARY names
// another build of the library to time (an A/B beside the one built here).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <vector>

#include "alloc_count.hpp"
#include "host/host.hpp"

namespace {

constexpr double RATE = 48000;
constexpr std::size_t BLOCK = 128;
constexpr std::size_t FRAMES = 10 * std::size_t(RATE);

struct Setting {
  std::size_t index;
  double value;
};

// A plate with a long tail under half dry, half wet.
const std::vector<Setting> REVERB = {{0, 70}, {1, 60},   {2, 50}, {3, 30},
                                     {4, 30}, {10, 100}, {14, 50}};
// Every layer audible: the reverb, the pitch chain with chorus, delay and feedback, the octave.
const std::vector<Setting> ALL_LAYERS = {{0, 70},   {1, 60},   {2, 50},   {3, 30},  {4, 30},
                                         {5, 7},    {6, 100},  {7, 250},  {8, 60},  {9, 50},
                                         {10, 100}, {11, 100}, {12, 100}, {13, 40}, {14, 60}};

// Plucked chords: decaying partials restarted every half second, the right channel delayed.
std::vector<double> plucks(std::size_t delay) {
  std::vector<double> x(FRAMES);
  for (std::size_t i = delay; i < FRAMES; ++i) {
    const double t = double((i - delay) % std::size_t(RATE / 2)) / RATE;
    double v = 0;
    for (double hz : {220.0, 277.18, 329.63}) v += std::sin(2 * std::numbers::pi * hz * t);
    x[i] = 0.2 * v * std::exp(-8 * t);
  }
  return x;
}

void BM_ReverbFile(benchmark::State& state, const std::vector<Setting>* settings) {
  std::string error;
  const char* other = std::getenv("REVERB_BENCH_LIBRARY");
  auto host = vornhost::Host::load(other != nullptr ? other : REVERB_LIBRARY, error);
  if (!host) return state.SkipWithError(error.c_str());
  host->set_message_sink([](const vornhost::OutMessage&) {});
  host->start(RATE, BLOCK);
  host->deliver_events(1e-9);
  for (const Setting& s : *settings) host->set_parameter(s.index, s.value, 0);
  const std::vector<double> inL = plucks(0), inR = plucks(240);
  std::vector<double> left(BLOCK), right(BLOCK);
  double* outs[] = {left.data(), right.data()};
  auto play = [&](std::size_t frames) {
    for (std::size_t at = 0; at < frames; at += BLOCK) {
      const double* ins[] = {inL.data() + at, inR.data() + at};
      host->process(ins, 2, outs, 2, std::min(BLOCK, frames - at));
    }
  };
  play(BLOCK * 8);  // the start-up ramps and reports
  long counted = 0;
  for (auto _ : state) {
    alloc_count::start();
    play(FRAMES);
    counted += alloc_count::stop();
    benchmark::DoNotOptimize(left.data());
  }
  state.counters["allocations"] = double(counted);
  if (counted != 0) state.SkipWithError("the reverb allocated while processing");
}
BENCHMARK_CAPTURE(BM_ReverbFile, reverb, &REVERB)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_ReverbFile, all_layers, &ALL_LAYERS)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
